#pragma once

#include "widgets/WatchedFields.h"

#include <QWidget>

class DateEdit;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class StringGrid;

// One sales list page: the filter panel above the grid. The same design
// serves all workplaces, the PC rooms and the multirooms; each instance gets
// its own object names.
class SalesListPage : public QWidget
{
    Q_OBJECT
public:
    struct Names
    {
        const char* panel;
        const char* labelWork;
        const char* labelDate;
        const char* labelMember;
        const char* combo;
        const char* date;
        const char* member;
        const char* search;
        const char* insert;
        const char* remove;
        const char* grid;
        int comboIndex;  // item shown at start
        bool comboFixed; // disabled, left out of the tab order
        QPoint comboPos;
        bool gridFirst;  // the grid comes before the panel in tab order
        bool filterKeys; // Enter and Escape in the combo and the date field too
    };

    static const Names totalNames;
    static const Names pcRoomNames;
    static const Names multiroomNames;

    explicit SalesListPage(const Names& names, QWidget* parent = nullptr);

    QFrame* panel;
    QLabel* labelWork;
    QLabel* labelDate;
    QLabel* labelMember;
    QComboBox* comboWork;
    DateEdit* saleDate;
    QLineEdit* member;
    QPushButton* searchButton;
    QPushButton* insertButton;
    QPushButton* deleteButton;
    StringGrid* grid;

    // Workplace filter: the value of the item whose text the combo shows, or
    // the text itself when no item with a value has it; without blanks.
    QString workValue() const;
    // The combo's text without blanks, as the total row shows it.
    QString workText() const;
    // Eight digits yyyymmdd; "18991230" for an empty date.
    QString compactDate() const;
    QString memberName() const;

    static const QStringList headers;

signals:
    void searchRequested();
    void insertRequested();
    void deleteRequested();
    // Enter or Escape in a filter field that has key handling, also when the
    // key arrived in the field's inner line edit.
    void workKeyDown(int key);
    void dateKeyDown(int key);
    void memberKeyDown(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WatchedFields m_keyFields;
};

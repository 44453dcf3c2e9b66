#pragma once

#include <QDateEdit>

// A date field that can be empty. Empty means day zero (1899-12-30), shown as
// blank; Delete or Backspace with the whole text selected empties it again.
// Tab leaves the field instead of stepping through its sections.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    bool isEmpty() const { return date() == minimumDate(); }
    void clear() override { setDate(minimumDate()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

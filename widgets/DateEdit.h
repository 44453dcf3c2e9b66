#pragma once

#include <QDateEdit>

// A date field in the short date format with a calendar popup, that takes a
// date typed as 2014-01-17, 20140117 or 2014/1/17 the same way wherever the
// focus came from. Tab leaves the field instead of stepping through its
// sections.
//
// A field that may be empty holds day zero (1899-12-30) for empty, shown as
// blank; Delete or Backspace with the whole text selected empties it again.
class DateEdit : public QDateEdit
{
    Q_OBJECT
public:
    enum class Empty
    {
        Allowed,
        Never
    };

    explicit DateEdit(QWidget* parent = nullptr, Empty empty = Empty::Allowed);
    bool isEmpty() const { return m_empty == Empty::Allowed && date() == minimumDate(); }
    void clear() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Empty m_empty;
    // Came by the keyboard and nothing typed yet: the first digit starts the
    // date afresh at the year, whichever section Qt selected (Shift+Tab picks
    // the day, where "2014" would be read as a day).
    bool m_fresh = false;
};

#pragma once

#include <QDateEdit>

// A date field in the short date format with a calendar popup, that takes a
// date typed as 2014-01-17, 20140117 or 2014/1/17 the same way wherever the
// focus came from. Tab leaves the field instead of stepping through its
// sections.
//
// A field that may be empty holds day zero (1899-12-30) for empty, shown as
// blank; Delete or Backspace with the whole text selected empties it again.
//
// A whole date pasted or dropped in any of the typed forms replaces what the
// field held, so that a paste, a drop and typing end in the same date.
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
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The date a pasted or dropped text names as a whole, or none.
    QDate wholeDate(const QString& text) const;
    bool takeWholeDate(const QString& text);

    Empty m_empty;
    // Came by the keyboard and nothing typed yet: the first digit starts the
    // date afresh at the year, whichever section Qt selected (Shift+Tab picks
    // the day, where "2014" would be read as a day).
    bool m_fresh = false;
    bool m_typing = false; // a key is being handled
};

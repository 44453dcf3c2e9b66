#include "widgets/DateEdit.h"

#include "base/DateTime.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

DateEdit::DateEdit(QWidget* parent, Empty empty) : QDateEdit(parent), m_empty(empty)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    if (m_empty == Empty::Allowed) {
        setMinimumDate(base::dayZero);
        setSpecialValueText(QStringLiteral(" "));
        setDate(base::dayZero);
    }
}

void DateEdit::clear()
{
    if (m_empty == Empty::Allowed)
        setDate(minimumDate());
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    m_fresh = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
              reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
    QDateEdit::focusInEvent(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool fresh = m_fresh;
    m_fresh = false;
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && m_empty == Empty::Allowed &&
        (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        return;
    }
    const QString typed = event->text();
    const bool digit = !typed.isEmpty() && typed.at(0).isDigit();
    // Typing into an empty field starts from today rather than from 1899, with
    // the year taking the first digits, so that a date typed as 20140117 or
    // 2014-01-17 reads as typed; so does the first digit after the field was
    // reached by the keyboard.
    if (digit && (isEmpty() || fresh)) {
        if (isEmpty())
            setDate(QDate::currentDate());
        setSelectedSection(YearSection);
    }
    const bool separator = typed == u"-" || typed == u"/" || typed == u".";
    // Only digits and separators make a date; a letter would sit in an empty
    // field as if it were one.
    const bool command =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!command && !digit && !separator && !typed.isEmpty() && typed.at(0).isPrint())
        return;
    if (separator) {
        // A full section has already moved the cursor past its separator; the
        // one the user types then must not skip the next section as well. In
        // the day section a separator stays there: Qt would move the focus on.
        const int at = lineEdit()->cursorPosition();
        if (at > 0 && lineEdit()->text().at(at - 1) == u'-')
            return;
        // A short month or day ends where the separator is typed.
        const Section next = currentSection() == YearSection ? MonthSection : DaySection;
        interpretText();
        setSelectedSection(next);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    m_fresh = false;
    // The calendar of an empty field opens on the current month.
    if (isEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    QDateEdit::mousePressEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

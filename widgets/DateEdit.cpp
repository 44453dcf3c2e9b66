#include "widgets/DateEdit.h"

#include "store/Convert.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(store::dayZero);
    setSpecialValueText(QStringLiteral(" "));
    setDate(store::dayZero);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && (isEmpty() || lineEdit()->selectedText() == lineEdit()->text())) {
        clear();
        return;
    }
    const QString typed = event->text();
    // Typing into an empty field starts from today rather than from 1899, with
    // the year taking the first digits, so that a date typed as 20140117 or
    // 2014-01-17 reads as typed.
    if (isEmpty() && !typed.isEmpty() && typed.at(0).isDigit()) {
        setDate(QDate::currentDate());
        setSelectedSection(YearSection);
    }
    const bool separator = typed == u"-" || typed == u"/" || typed == u".";
    if (separator) {
        // A full section has already moved the cursor past its separator; the
        // one the user types then must not skip the next section as well.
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
    // The calendar of an empty field opens on the current month.
    if (isEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    QDateEdit::mousePressEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

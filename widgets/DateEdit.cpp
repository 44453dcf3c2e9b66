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
    // Typing into an empty field starts from today rather than from 1899.
    if (isEmpty() && !event->text().isEmpty() && event->text().at(0).isDigit())
        setDate(QDate::currentDate());
    QDateEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    // The calendar of an empty field opens on the current month.
    if (isEmpty())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    QDateEdit::mousePressEvent(event);
}

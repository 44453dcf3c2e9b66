#include "widgets/DateEdit.h"

#include "base/DateTime.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopedValueRollback>

DateEdit::DateEdit(QWidget* parent, Empty empty) : QDateEdit(parent), m_empty(empty)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    if (m_empty == Empty::Allowed) {
        setMinimumDate(base::dayZero);
        setSpecialValueText(QStringLiteral(" "));
        setDate(base::dayZero);
    }
    // A dropped date lands in the inner line edit, which would insert it
    // where the mouse let go, beside the date already shown.
    lineEdit()->setAcceptDrops(true);
    lineEdit()->installEventFilter(this);
}

QDate DateEdit::wholeDate(const QString& text) const
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(?:(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})|(\d{4})(\d{2})(\d{2}))$)"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const int first = m.capturedLength(1) > 0 ? 1 : 4;
    const QDate date(m.captured(first).toInt(), m.captured(first + 1).toInt(),
                     m.captured(first + 2).toInt());
    if (!date.isValid() || date < minimumDate() || date > maximumDate())
        return {};
    return date;
}

bool DateEdit::takeWholeDate(const QString& text)
{
    const QDate date = wholeDate(text);
    if (!date.isValid())
        return false;
    setDate(date);
    return true;
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // A date pasted by the mouse or the menu arrives beside the blank of an
    // empty field, or with the line break it was copied with; Qt would show it
    // and then fall back to the old date when the field is read.
    // Typing passes through texts such as 2014-1-13 on its way to
    // 2014-12-13: those are Qt's to read.
    const QValidator::State state = QDateEdit::validate(input, pos);
    const QDate date = m_typing || state == QValidator::Acceptable ? QDate() : wholeDate(input);
    if (!date.isValid())
        return state;
    input = date.toString(displayFormat());
    pos = int(input.size());
    return QDateEdit::validate(input, pos);
}

bool DateEdit::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != lineEdit() ||
        (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return QDateEdit::eventFilter(watched, event);
    auto* drag = static_cast<QDropEvent*>(event);
    const QString text = drag->mimeData()->hasText() ? drag->mimeData()->text() : QString();
    if (!wholeDate(text).isValid()) {
        drag->ignore();
        return true;
    }
    drag->acceptProposedAction();
    if (type == QEvent::Drop) {
        takeWholeDate(text);
        setFocus(Qt::MouseFocusReason);
    }
    return true;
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
    // A pasted date replaces the field whatever part of it was selected.
    if (event->matches(QKeySequence::Paste) && takeWholeDate(QGuiApplication::clipboard()->text()))
        return;
    const QScopedValueRollback typing(m_typing, true);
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

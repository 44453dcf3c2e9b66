#include "widgets/InputMethodGuard.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Keys that leave a field or act on the window: what is being composed must
// be part of the field's text before they take effect. Bare modifiers are not
// among them: Shift is pressed in the middle of a syllable (ㅆ, ㅃ).
bool endsComposition(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false;
    default:
        return key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    }
}

} // namespace

bool InputMethodGuard::intercept(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::InputMethod:
        return inputMethodEvent(receiver, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // QApplication moves the focus before the press reaches the widget,
        // so this is the last moment the field still has it. A press here
        // also says that no other window took the input method away.
        m_dropped.clear();
        settle();
        break;
    case QEvent::KeyPress:
        // A key the input method let through: typing goes on here.
        m_dropped.clear();
        if (endsComposition(static_cast<QKeyEvent*>(event)))
            settle();
        break;
    case QEvent::FocusAboutToChange:
        // Sent to a window before it loses activation, while its focus
        // object is still the field: afterwards Qt has no focus object to
        // deliver a commit to, and drops it.
        if (receiver->isWindowType()) {
            settle();
            recoverDropped();
        }
        break;
    default:
        break;
    }
    return false;
}

bool InputMethodGuard::inputMethodEvent(QObject* receiver, QEvent* event)
{
    auto* e = static_cast<QInputMethodEvent*>(event);
    const QString commit = e->commitString();
    const QString preedit = e->preeditString();
    const bool plainCommit = preedit.isEmpty() && e->replacementLength() == 0;

    if (!m_landed.isEmpty()) {
        if (plainCommit && commit.startsWith(m_landed)) {
            // The input method's second copy of text already in its field.
            e->setCommitString(commit.mid(m_landed.size()));
            m_landed.clear();
            if (e->commitString().isEmpty())
                return true;
        } else if (!commit.isEmpty() || !preedit.isEmpty()) {
            // Something new is typed: any copy would have come before it.
            m_landed.clear();
        }
    }

    if (!preedit.isEmpty()) {
        m_owner = receiver;
        m_shown = preedit;
        m_recent = preedit;
        m_dropped.clear();
        return false;
    }
    if (receiver == m_owner && !m_settling && commit.isEmpty() && !m_shown.isEmpty()) {
        // Taken away without a commit: Backspace on the last letter, or
        // another program's window that takes input and took the input
        // method's attention first; its commit then goes to that window.
        // Which one it was shows when this window loses activation next.
        m_dropped = m_shown;
        m_droppedAt.start();
    } else if (!commit.isEmpty()) {
        m_dropped.clear();
    }
    if (receiver == m_owner) {
        m_shown.clear();
        if (m_settling && !commit.isEmpty())
            m_committedByMethod = true;
    } else if (!commit.isEmpty() && commit == m_shown) {
        // Committed, though elsewhere: nothing is left to land.
        m_shown.clear();
    }
    if (!commit.isEmpty()) {
        if (plainCommit && commit == m_recent)
            m_landed = commit;
        m_recent.clear();
    }
    return false;
}

void InputMethodGuard::settle()
{
    if (m_settling || m_shown.isEmpty() || !m_owner)
        return;
    const QString text = m_shown;
    const QPointer<QObject> owner = m_owner;
    m_settling = true;
    m_committedByMethod = false;
    QGuiApplication::inputMethod()->commit();
    m_settling = false;
    if (m_committedByMethod || !owner)
        return;
    // The input method dropped the composition, or would commit it later to
    // whatever has the focus then: put it where it was typed.
    land(owner, text);
}

void InputMethodGuard::recoverDropped()
{
    const QString text = m_dropped;
    m_dropped.clear();
    if (text.isEmpty() || !m_owner || m_droppedAt.elapsed() > droppedBeforeDeactivationMs)
        return;
    land(m_owner, text);
}

void InputMethodGuard::land(QObject* owner, const QString& text)
{
    // Have the input method forget the text; a copy it still sends is
    // dropped.
    m_shown = text;
    m_recent = text;
    m_landed.clear();
    QInputMethodEvent landing;
    landing.setCommitString(text);
    QCoreApplication::sendEvent(owner, &landing);
    QGuiApplication::inputMethod()->reset();
}

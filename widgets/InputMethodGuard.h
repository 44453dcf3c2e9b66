#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QEvent;

// Keeps what a Korean (or any composing) input method is composing in the
// field where it was typed, whichever input method the desktop runs.
//
// While a syllable is being composed it is only shown (preedit); the field's
// text does not hold it yet. Two faults follow when the focus moves on:
//
// - Qt's ibus support commits the shown syllable itself and then resets the
//   input context; ibus answers the reset by committing the same syllable
//   again, which arrives after the focus has moved and lands in the next
//   field: "홍길동" + a click into the password field sends "동" + password.
// - A press on a control that takes no focus (toolbar buttons) commits
//   nothing, so the action reads the field without its last syllable.
//
// - A click into another program's window that takes input itself (a
//   browser, a messenger) moves ibus to that window before this one hears
//   that it lost activation: ibus clears the shown syllable here without a
//   commit and commits it over there. "홍길동" was saved as "홍길".
//
// The program's notify() hands every event here before delivering it. Before
// a mouse press, Tab, Enter, Escape, a shortcut or the window losing
// activation, the composition is committed into its own field while that
// field still has the focus (by the input method, or by us from the preedit
// last shown when the input method does not). A composition cleared without
// a commit right before the window loses activation is committed by us. A
// copy of that text which the input method sends afterwards is dropped
// wherever it would land.
class InputMethodGuard
{
public:
    // Returns true when the event must not be delivered.
    bool intercept(QObject* receiver, QEvent* event);

private:
    bool inputMethodEvent(QObject* receiver, QEvent* event);
    void settle();
    void recoverDropped();
    void land(QObject* owner, const QString& text);

    // How long before the window loses activation a composition cleared
    // without a commit counts as taken by that loss, not by Backspace: the
    // loss reaches the window a moment after the input method's message.
    static constexpr qint64 droppedBeforeDeactivationMs = 1000;

    // The composition shown right now and the object showing it.
    QPointer<QObject> m_owner;
    QString m_shown;
    // The last composition, kept after its display was cleared: ibus clears
    // the display before it commits the text.
    QString m_recent;
    // Text committed from a composition; the input method's own copy of it,
    // if one follows before anything else is typed, is dropped.
    QString m_landed;
    // A composition cleared without a commit, and when.
    QString m_dropped;
    QElapsedTimer m_droppedAt;
    // While settle() asks the input method to commit: whether it did.
    bool m_settling = false;
    bool m_committedByMethod = false;
};

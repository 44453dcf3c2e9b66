#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QList>
#include <QStringList>

namespace composing {

// Sends what a Korean input method sends for one syllable after another:
// each step shown as a composition, then the syllable (the last step)
// committed. The events go where the input method sends them: to the focus
// object of the moment.
inline void compose(const QList<QStringList>& syllables)
{
    for (const QStringList& steps : syllables) {
        for (const QString& shown : steps) {
            QInputMethodEvent preedit(shown, {});
            QApplication::sendEvent(QGuiApplication::focusObject(), &preedit);
        }
        QInputMethodEvent commit;
        commit.setCommitString(steps.last());
        QApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    }
}

} // namespace composing

/*
 * poll() runs a step from a chain of single-shot timers, 5 ms apart, until the step returns true
 * or the Watch clears the shared active flag. whenShown() and answerMessage() build their steps on
 * it.
 */
#include "support/Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace modal {

Watch poll(std::function<bool()> step)
{
    auto active = std::make_shared<bool>(true);
    auto tick = std::make_shared<std::function<void()>>();
    // The step holds itself only weakly, so it does not own itself; each queued timer keeps a
    // strong copy, which keeps the chain alive.
    std::weak_ptr<std::function<void()>> self = tick;
    *tick = [active, step = std::move(step), self]() {
        if (!*active)
            return;
        if (step()) {
            *active = false;
            return;
        }
        if (auto next = self.lock())
            QTimer::singleShot(5, [next]() { (*next)(); });
    };
    // The timer chain owns the step; the watch only switches it off.
    QTimer::singleShot(0, [tick]() { (*tick)(); });
    return Watch(active);
}

Watch whenShown(std::function<void(QWidget*)> action)
{
    // The dialog already up when the watch starts is passed over; QPointer turns null if that
    // widget is deleted.
    QPointer<QWidget> before = QApplication::activeModalWidget();
    return poll([before, action = std::move(action)]() {
        QWidget* now = QApplication::activeModalWidget();
        if (!now || now == before || !now->isVisible())
            return false;
        action(now);
        return true;
    });
}

Watch answerMessage(QString* text)
{
    return whenShown([text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // A modal widget that is not a message box still ends the watch, without being answered.
        if (!box)
            return;
        if (text)
            *text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace modal

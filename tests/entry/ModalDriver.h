#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

// Modal dialogs and message boxes run their own event loop; a test acts on
// them from a timer once they are up.
namespace modal {

// Keeps watching until it goes out of scope, so that a box that never came
// cannot be answered by a later test.
class Watch
{
public:
    explicit Watch(std::shared_ptr<bool> active) : m_active(std::move(active)) {}
    Watch(Watch&&) = default;
    ~Watch()
    {
        if (m_active)
            *m_active = false;
    }

private:
    std::shared_ptr<bool> m_active;
};

// Runs `action` once on the next modal widget other than the one active now.
[[nodiscard]] inline Watch whenShown(std::function<void(QWidget*)> action)
{
    auto active = std::make_shared<bool>(true);
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> self = poll;
    *poll = [=]() {
        if (!*active)
            return;
        QWidget* now = QApplication::activeModalWidget();
        if (now && now != before && now->isVisible()) {
            *active = false;
            action(now);
            return;
        }
        if (auto next = self.lock())
            QTimer::singleShot(5, [next]() { (*next)(); });
    };
    // The timer chain owns the poll; the watch only switches it off.
    QTimer::singleShot(0, [poll]() { (*poll)(); });
    return Watch(active);
}

// Answers the next message box with OK and keeps its text.
[[nodiscard]] inline Watch answerMessage(QString* text)
{
    return whenShown([text](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return;
        if (text)
            *text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace modal

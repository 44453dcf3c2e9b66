#pragma once

#include <QString>
#include <QWidget>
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
    Watch& operator=(Watch&&) = default;
    ~Watch()
    {
        if (m_active)
            *m_active = false;
    }

private:
    std::shared_ptr<bool> m_active;
};

// Calls `step` every few milliseconds from whichever event loop runs, also
// the modal loop of a dialog or message box, until it returns true.
[[nodiscard]] Watch poll(std::function<bool()> step);

// Runs `action` once on the next modal widget other than the one active now.
[[nodiscard]] Watch whenShown(std::function<void(QWidget*)> action);

// Answers the next message box with OK and keeps its text.
[[nodiscard]] Watch answerMessage(QString* text);

} // namespace modal

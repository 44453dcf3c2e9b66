#pragma once

#include <QString>

namespace store {

// The data-access layer knows nothing of the user interface; the program
// installs a hook that shows a wait cursor while a connect or statement runs.
using BusyHook = void (*)(bool busy);
void setBusyHook(BusyHook hook);

// The span of one piece of work that may wait on the server: a connect, a
// statement, or a caller's whole action around them (a search with the
// filling of its list). The outermost scope names the work for the wait
// view ("조회 중", "저장 중"); inner scopes keep that name.
class BusyScope
{
public:
    explicit BusyScope(const QString& activity = QString());
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // The piece of work in progress, counted from 1 by each outermost scope;
    // 0 outside any. A connect that failed in it is not tried again in it.
    static unsigned int currentWork();
};

} // namespace store

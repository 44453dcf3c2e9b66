/*
 * Counts nested BusyScopes per thread. Only the outermost one raises the work number, clears an
 * earlier cancel and opens the wait view with its activity or a default text, and only its end
 * closes the view. The hook is told of every scope's entry and exit.
 */
#include "store/Busy.h"

#include "store/ServerWait.h"

namespace store {

namespace {
BusyHook g_hook = nullptr;
thread_local int g_depth = 0;
thread_local unsigned int g_work = 0;
} // namespace

void setBusyHook(BusyHook hook)
{
    g_hook = hook;
}

BusyScope::BusyScope(const QString& activity)
{
    if (g_depth++ == 0) {
        ++g_work;
        wait::resetCancel();
        if (WaitView* view = waitView())
            view->waitStarted(activity.isEmpty() ? QStringLiteral("서버 응답을 기다리는 중")
                                                 : activity);
    }
    if (g_hook)
        g_hook(true);
}

unsigned int BusyScope::currentWork()
{
    return g_depth > 0 ? g_work : 0;
}

BusyScope::~BusyScope()
{
    if (g_hook)
        g_hook(false);
    if (--g_depth == 0) {
        if (WaitView* view = waitView())
            view->waitEnded();
    }
}

} // namespace store

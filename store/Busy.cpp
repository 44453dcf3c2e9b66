#include "store/Busy.h"

namespace store {

namespace {
BusyHook g_hook = nullptr;
}

void setBusyHook(BusyHook hook)
{
    g_hook = hook;
}

BusyScope::BusyScope()
{
    if (g_hook)
        g_hook(true);
}

BusyScope::~BusyScope()
{
    if (g_hook)
        g_hook(false);
}

} // namespace store

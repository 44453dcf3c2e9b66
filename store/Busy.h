#pragma once

namespace store {

// The data-access layer knows nothing of the user interface; the program
// installs a hook that shows a wait cursor while a connect or statement runs.
using BusyHook = void (*)(bool busy);
void setBusyHook(BusyHook hook);

class BusyScope
{
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace store

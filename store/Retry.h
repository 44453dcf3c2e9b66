#pragma once

#include <functional>

namespace store {

// How long a unit of work that the server keeps undoing as a conflict is run
// again before the conflict is reported.
inline constexpr int conflictBudgetMs = 3000;

// Runs one unit of work (a whole transaction, or one statement that commits
// on its own) and runs it again when the server undid it as a deadlock, a
// cluster conflict or a lock wait that ran out, after a short growing pause,
// for as long as conflictBudgetMs allows. Any other failure is raised; the
// last conflict is raised with a Korean message that says what happened.
// Returns how many times the work was run again.
int retryConflicts(const std::function<void()>& work);

} // namespace store

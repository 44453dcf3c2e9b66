#pragma once

#include <functional>

namespace store {

// How often a unit of work that the server undid as a conflict is run again.
inline constexpr int conflictRetries = 5;

// Runs one unit of work (a whole transaction, or one statement that commits
// on its own) and runs it again when the server undid it as a deadlock or a
// cluster conflict, up to conflictRetries more times after a short growing
// pause. Any other failure, and the last conflict, is raised. Returns how
// many times the work was run again.
int retryConflicts(const std::function<void()>& work);

} // namespace store

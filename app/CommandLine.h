#pragma once

#include <iosfwd>
#include <optional>

// The options the program answers before it needs a display: --help and
// --version. Anything else on the command line is refused, so that a typo
// never starts the program as if it had been understood.
//
// Returns the exit status when the program is to stop here, nothing when it
// is to start as usual (no arguments). An answer that cannot be written ends
// with status 1. The help speaks Korean under a Korean locale (LC_ALL,
// LC_MESSAGES, LANG), English otherwise.
std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);

#pragma once

#include "xls/Error.h"

#include <string>

namespace xls {

// What the user reads when an export fails: a Korean sentence saying what
// happened and what to do, chosen by the system's error number, with the
// library's own text as a detail line. UTF-8.
std::string koreanMessage(const Error& error);

} // namespace xls

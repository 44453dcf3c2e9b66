#pragma once

#include <stdexcept>
#include <string>

namespace xls {

// Every failure of this library surfaces as this type, with an English
// message that can be shown to the user as it is.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace xls

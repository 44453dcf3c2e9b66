#pragma once

#include <stdexcept>
#include <string>

namespace xls {

// Every failure of this library surfaces as this type, with an English
// message that can be shown to the user as it is, and the system's error
// number (errno) when the system refused something, 0 otherwise.
class Error : public std::runtime_error
{
public:
    explicit Error(const std::string& message, int systemError = 0)
        : std::runtime_error(message), m_systemError(systemError)
    {
    }
    int systemError() const { return m_systemError; }

private:
    int m_systemError;
};

} // namespace xls

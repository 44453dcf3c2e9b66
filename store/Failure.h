#pragma once

#include <QString>
#include <stdexcept>

namespace store {

// Every failure of the program is raised as this exception and carries the
// text the user is shown: the server's message, or a conversion message.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace store

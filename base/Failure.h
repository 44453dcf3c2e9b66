#pragma once

#include <QString>
#include <stdexcept>

namespace base {

// Every failure of the program is raised as this exception, or one derived
// from it, and carries the text the user is shown: the server's message, a
// conversion message, or what went wrong with a file. The error handler shows
// its text and the window stays open.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

} // namespace base

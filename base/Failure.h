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

// Runs `work`; an exception of type `Error` that it raises (a library's own,
// whose what() is UTF-8 text for the user) is raised again as a Failure with
// the same text, so that it reaches the user as every failure does.
template <typename Error, typename Work> void failureFrom(Work&& work)
{
    try {
        work();
    } catch (const Error& error) {
        throw Failure(QString::fromUtf8(error.what()));
    }
}

} // namespace base

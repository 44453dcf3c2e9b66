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

// Runs `work`; an exception of type `Error` that it raises (a library's own)
// is raised again as a Failure whose text is `message(error)`, UTF-8 for the
// user, so that it reaches the user as every failure does.
template <typename Error, typename Work, typename Message>
void failureFrom(Work&& work, Message&& message)
{
    try {
        work();
    } catch (const Error& error) {
        throw Failure(QString::fromStdString(message(error)));
    }
}

} // namespace base

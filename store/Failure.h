#pragma once

#include "base/Failure.h"

namespace store {

// A failure of the database: the server's or the client library's message.
// The client library's error number, when there is one, tells the callers
// that retry or reconnect what kind of failure it was.
class Failure : public base::Failure
{
public:
    explicit Failure(const QString& text, unsigned int code = 0) : base::Failure(text), m_code(code)
    {
    }
    unsigned int code() const { return m_code; }

    // The connection went away: the server stopped, restarted or dropped us.
    // What the statement did is unknown unless it was never sent.
    bool connectionLost() const { return isConnectionLoss(m_code); }
    static bool isConnectionLoss(unsigned int code);
    // The server undid the whole transaction to break a deadlock or, on a
    // cluster, because another node's write to the same rows won.
    bool conflict() const;

private:
    unsigned int m_code;
};

} // namespace store

#pragma once

#include <QString>

namespace store {

// What the user reads when the server or the client library reports a
// failure by number: a Korean sentence saying what happened and what to do,
// with the library's own text kept as a detail line for whoever looks into
// it. A number without a sentence of its own gives the text as it came.
QString serverMessage(unsigned int code, const QString& text);

// The sentence for a server that cannot be reached, `detail` (what the
// library or a wait said) as its detail line. A text that already begins
// with the sentence comes back as it is.
QString unreachableMessage(const QString& detail);

// What a list's status line says when its connection could not be made
// again: the lists and the overview keep the same short line.
inline QString notConnectedStatus()
{
    return QStringLiteral("Error of DB Connection.");
}

} // namespace store

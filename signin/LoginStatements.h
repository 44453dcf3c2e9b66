#pragma once

#include <QString>

namespace signin {

// The account row of an ID whose stored hash matches what the server's
// password() makes of the typed password. Both values go in untrimmed.
QString signInStatement(const QString& id, const QString& password);

} // namespace signin

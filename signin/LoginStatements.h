#pragma once

#include <QString>

namespace signin {

// What the server's PASSWORD() makes of a password in its default format:
// "*" and the upper-case hex of SHA-1 of SHA-1 of its UTF-8 bytes; empty for
// an empty password. Computed here, so that the typed password never goes
// into a statement, over the network or into a server's log.
QString passwordDigest(const QString& password);

// The account row of an ID whose stored hash is the digest of the typed
// password. Both values go in untrimmed. The comparison runs on the server in
// telu_password_matches() (store/accounts.sql), so that the program's account
// needs no right to read the hashes.
QString signInStatement(const QString& id, const QString& password);

// The same comparison made in the statement itself, for a database set up
// before that function existed (the account may still read the hashes there).
QString signInStatementWithoutFunction(const QString& id, const QString& password);

} // namespace signin

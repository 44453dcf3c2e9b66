#pragma once

#include <QString>

// A MariaDB server of the test program's own (scripts/db.sh in `dir`), for
// tests that kill, stop or restart their server: the one the other test
// programs share must never go away under them. useServer() points the
// testdb helpers at it.
namespace ownserver {

bool runDbScript(const QStringList& args);
// Whether the server's port takes a connection.
bool answers();
// Started (again) on the port it had, or on a free one the first time.
bool start(const QString& dir);
// kill -9, as a crash or a pulled plug does; back once the port is closed.
void kill(const QString& dir);
// SIGSTOP / SIGCONT: a server that hangs, with its connections open.
void pause(const QString& dir);
void resume(const QString& dir);

} // namespace ownserver

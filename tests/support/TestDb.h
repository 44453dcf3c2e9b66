#pragma once

#include <QString>

// The test run's MariaDB (started by the db_start fixture). Each test program
// gets its own database made from store/schema.sql, and every connection of
// the program under test is redirected to it.
namespace testdb {

unsigned int port();

// Points the helpers below at another server started with scripts/db.sh
// (its folder), for tests that stop and start their server.
void useServer(const QString& dir);

// Creates (afresh) the database `name`, loads the schema and redirects every
// connection to it. Returns false with a message when the server is missing.
bool setUp(const QString& name, QString* error = nullptr);

// Runs statements (several allowed, separated by ";") on the test database
// through the mariadb client; fails the process on error.
void exec(const QString& sql);

// A single value of a query, as text (NULL gives "NULL").
QString value(const QString& sql);

QString databaseName();

} // namespace testdb

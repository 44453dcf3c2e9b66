#pragma once

#include <QString>

// The test run's MariaDB (started by the db_start fixture). Each test program
// gets its own database made from store/schema.sql, and the program's settings
// point at it under the program's own account, as a telu-erp.conf would.
//
// With TELU_TEST_CLUSTER naming the folder of a Galera cluster (started by the
// cluster_start fixture), the same tests run on the cluster: their own set-up
// and checks go through node 1, the program's connections to node 2, so that
// every read of the program follows writes made on another node.
namespace testdb {

// The account the program's connections use, made by store/accounts.sql; one
// password for every test program of the run, since the account is the
// server's.
inline const QString programUser = QStringLiteral("telu_app");
inline const QString programPassword = QStringLiteral("telu-app-test");
// Root's, as scripts/db.sh gives it to every server it starts.
inline const QString rootPassword = QStringLiteral(TELU_TEST_ROOT_PASSWORD);

// The port of the server (node) that the set-up and the checks use.
unsigned int port();
// The port the program's connections go to.
unsigned int programPort();
bool onCluster();
// The client port of cluster node n (1 to 3); 0 outside a cluster run.
unsigned int nodePort(int n);

// Points the program's settings at its server again: under `tls = verify`
// with the server's CA when it serves TLS (as the fixtures' servers do).
void redirectProgram();
// The CA that signed the server's certificate (scripts/db.sh, cluster.sh).
QString caFile();

// Runs store/accounts.sql on the test database again: the program's account,
// its grants and the sign-in's function as the script makes them.
void reloadAccounts();

// While it lives, the program's settings name a server that cannot be
// reached: connections configured from them fail to connect.
class ServerAway
{
public:
    ServerAway();
    ~ServerAway();
    ServerAway(const ServerAway&) = delete;
    ServerAway& operator=(const ServerAway&) = delete;
};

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

// Runs scripts/migrate.sh on the test database, as an administrator runs it on
// a server; fails the process on error.
void migrate();

// Turns the tables of the test database into MyISAM ones, as older
// installations made them (without the foreign key of spend).
void makeMyIsam();

} // namespace testdb

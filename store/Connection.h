#pragma once

#include "store/AsyncCalls.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

struct st_mysql;

namespace store {

class Failure;

// One window's own database connection: one client handle, closed when the
// object goes. Setting a parameter to a new value closes an open connection;
// opening an open connection does nothing. Failures raise store::Failure.
//
// The server may be a list, "db1,db2:3307,db3": a connect tries the hosts in
// order and stays with the first that answers (a host without a port uses the
// port setting). On a Galera node each session waits for the cluster's
// committed writes before it reads, so a read never misses a row that another
// node has just committed.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setServer(const QString& server);
    void setPort(unsigned int port);
    void setUserName(const QString& userName);
    void setPassword(const QString& password);
    void setDatabase(const QString& database);
    QString server() const { return m_server; }
    unsigned int port() const { return m_port; }
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    QString database() const { return m_database; }

    // Sets the five values from the settings in force (store/Settings.h).
    void configureFromSettings();
    // Sets the values from the settings and connects, as a window does when
    // it opens. A server that cannot be reached now is no failure here
    // (false; the message is lastError()): the operations that need the
    // connection ask for it first and say so themselves. A wait the user
    // cancelled is raised.
    bool openFromSettings();

    void open();
    void close();
    bool isConnected() const { return m_handle != nullptr; }

    // Whether the connection is up, for the places that ask before their
    // statements. A connection that was lost (closed by a failure, or found
    // dead now) is connected again once first, so that a server restart never
    // needs a restart of the program. A failed attempt stays silent; its
    // message is lastError().
    bool checkConnected();
    QString lastError() const { return m_lastError; }

    // Runs a statement that returns no rows.
    void execute(const QString& sql);

    // Transactions: the sales entry dialog writes one confirmation as a unit.
    void begin();
    void commit();
    void rollback();
    // Between begin() and the end of that transaction (also when the
    // connection was lost inside it, until it is closed).
    bool inTransaction() const { return m_inTransaction; }

    st_mysql* handle() const { return m_handle; }

    // The server's id of the session this connection had before it was last
    // closed, and whether the connection is now on the same server: a
    // statement cut off on its way may still run in that session.
    unsigned long previousSession() const { return m_previousSession; }
    bool onPreviousServer() const;

    // Raises the client library's current error and closes the handle when the
    // server has gone, so that the next statement connects afresh.
    [[noreturn]] void raiseError();

    // After a wait ended by the user or by the server's silence: the
    // connection is dropped at once (and for a cancel the server is asked to
    // stop the statement), so that the next statement connects afresh.
    void settle(const Failure& failure);
    // Shuts the socket so that nothing more waits on it; closing follows.
    void cutOff(bool stopStatement);
    // A connection idle for over a minute is pinged before it is used.
    void checkIdle();

    // The hosts of a server setting in connect order, each with its port.
    struct Host
    {
        QString name;
        unsigned int port;
    };
    static QList<Host> hostList(const QString& server, unsigned int defaultPort);

private:
    // Connects; false when no host answers (the message is lastError()), a
    // cancelled wait raised.
    bool tryOpen();
    st_mysql* connectTo(const Host& host, const QByteArray& database);
    // Under `on`, or with a fingerprint: the certificate the server shows is
    // fetched, checked against the fingerprint and pinned for the connect.
    static void pinCertificate(async::ConnectTarget& target);
    void goSilent();

    st_mysql* m_handle = nullptr;
    bool m_inTransaction = false;
    QString m_lastError;
    QString m_server;
    unsigned int m_port = 0;
    QString m_userName;
    QString m_password;
    QString m_database;

    async::ConnectTarget m_connectedTo;
    unsigned long m_previousSession = 0;
    QByteArray m_previousHost;
    unsigned int m_previousPort = 0;
    QElapsedTimer m_lastUsed;
    qsizetype m_hostIndex = 0;
    qsizetype m_nextHost = 0;
    QHash<QString, unsigned int> m_failedIn; // host:port -> the work its connect failed in
    QHash<QString, QString> m_failedWith;
};

} // namespace store

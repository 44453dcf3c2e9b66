#pragma once

#include <QString>

struct st_mysql;

namespace store {

// One window's own database connection: one client handle, closed when the
// object goes. Setting a parameter to a new value closes an open connection;
// opening an open connection does nothing. Failures raise store::Failure.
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

    // Sets the five values from the program's constants.
    void configureFromSettings();

    void open();
    void close();
    bool isConnected() const { return m_handle != nullptr; }

    // Runs a statement that returns no rows.
    void execute(const QString& sql);

    // Transactions: the sales entry dialog writes one confirmation as a unit.
    void begin();
    void commit();
    void rollback();

    st_mysql* handle() const { return m_handle; }

    // Raises the client library's current error and closes the handle when the
    // server has gone, so that the next statement connects afresh.
    [[noreturn]] void raiseError();

    // Tests point every connection at their own server and database. The
    // program never calls this.
    static void redirectForTests(const QString& host, unsigned int port, const QString& database);

private:
    st_mysql* m_handle = nullptr;
    QString m_server;
    unsigned int m_port = 0;
    QString m_userName;
    QString m_password;
    QString m_database;
};

} // namespace store

#include "store/Connection.h"

#include "store/Busy.h"
#include "store/DbSettings.h"
#include "store/Failure.h"

#include <errmsg.h>
#include <mysql.h>

namespace store {

namespace {

struct Redirect
{
    bool active = false;
    QByteArray host;
    unsigned int port = 0;
    QByteArray database;
};

Redirect& redirect()
{
    static Redirect r;
    return r;
}

// Every session reads quoted texts as typed: a backslash is an ordinary character.
constexpr const char* sessionInit =
    "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')";

} // namespace

Connection::~Connection()
{
    close();
}

template <typename T> static void assignClosing(Connection& c, T& field, const T& value)
{
    if (field == value)
        return;
    c.close();
    field = value;
}

void Connection::setServer(const QString& server)
{
    assignClosing(*this, m_server, server);
}
void Connection::setPort(unsigned int port)
{
    assignClosing(*this, m_port, port);
}
void Connection::setUserName(const QString& userName)
{
    assignClosing(*this, m_userName, userName);
}
void Connection::setPassword(const QString& password)
{
    assignClosing(*this, m_password, password);
}
void Connection::setDatabase(const QString& database)
{
    assignClosing(*this, m_database, database);
}

void Connection::configureFromSettings()
{
    setServer(QString::fromUtf8(dbHost));
    setPort(dbPort);
    setUserName(QString::fromUtf8(dbUser));
    setPassword(QString::fromUtf8(dbPassword));
    setDatabase(QString::fromUtf8(dbName));
}

void Connection::open()
{
    if (m_handle)
        return;
    BusyScope busy;
    MYSQL* h = mysql_init(nullptr);
    if (!h)
        throw Failure(QStringLiteral("Out of memory"));
    unsigned int timeout = dbConnectTimeout;
    mysql_optionsv(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(h, MYSQL_INIT_COMMAND, sessionInit);
    my_bool noReconnect = 0;
    mysql_optionsv(h, MYSQL_OPT_RECONNECT, &noReconnect);

    const Redirect& r = redirect();
    const QByteArray host = r.active ? r.host : m_server.toUtf8();
    const unsigned int port = r.active ? r.port : m_port;
    const QByteArray user = m_userName.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const QByteArray database = r.active ? r.database : m_database.toUtf8();
    if (!mysql_real_connect(h, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), port, nullptr,
                            0)) {
        const QString message = QString::fromUtf8(mysql_error(h));
        mysql_close(h);
        throw Failure(message);
    }
    m_handle = h;
}

void Connection::close()
{
    if (!m_handle)
        return;
    mysql_close(m_handle);
    m_handle = nullptr;
}

void Connection::raiseError()
{
    const unsigned int code = m_handle ? mysql_errno(m_handle) : 0;
    const QString message = m_handle ? QString::fromUtf8(mysql_error(m_handle)) : QString();
    if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST)
        close();
    throw Failure(message);
}

void Connection::execute(const QString& sql)
{
    open();
    BusyScope busy;
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_handle, text.constData(), text.size()) != 0)
        raiseError();
    // A statement may still hand back rows; they are not wanted here.
    do {
        if (MYSQL_RES* res = mysql_store_result(m_handle))
            mysql_free_result(res);
    } while (mysql_next_result(m_handle) == 0);
}

void Connection::begin()
{
    execute(QStringLiteral("START TRANSACTION"));
}
void Connection::commit()
{
    execute(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    // A rollback after a lost connection has nothing left to undo.
    if (m_handle && mysql_rollback(m_handle) != 0)
        close();
}

void Connection::redirectForTests(const QString& host, unsigned int port, const QString& database)
{
    Redirect& r = redirect();
    r.active = true;
    r.host = host.toUtf8();
    r.port = port;
    r.database = database.toUtf8();
}

} // namespace store

#include "store/Connection.h"

#include "store/Busy.h"
#include "store/DbSettings.h"
#include "store/Failure.h"
#include "store/Settings.h"

#include <mysql.h>

namespace store {

namespace {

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
    const Settings& s = settings();
    setServer(s.host);
    setPort(s.port);
    setUserName(s.user);
    setPassword(s.password);
    setDatabase(s.name);
}

QList<Connection::Host> Connection::hostList(const QString& server, unsigned int defaultPort)
{
    QList<Host> hosts;
    for (const QString& part : server.split(u',', Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        // "host:port"; a bare IPv6 address has several colons and no port.
        const qsizetype colon = entry.lastIndexOf(u':');
        bool ok = false;
        const unsigned int port =
            colon > 0 && entry.count(u':') == 1 ? entry.mid(colon + 1).toUInt(&ok) : 0;
        if (ok && port > 0 && port < 65536)
            hosts.append({entry.left(colon), port});
        else
            hosts.append({entry, defaultPort});
    }
    return hosts;
}

st_mysql* Connection::connectTo(const Host& host, const QByteArray& database)
{
    MYSQL* h = mysql_init(nullptr);
    if (!h)
        throw Failure(QStringLiteral("Out of memory"));
    unsigned int timeout = dbConnectTimeout;
    mysql_optionsv(h, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(h, MYSQL_INIT_COMMAND, sessionInit);
    my_bool noReconnect = 0;
    mysql_optionsv(h, MYSQL_OPT_RECONNECT, &noReconnect);

    const QByteArray name = host.name.toUtf8();
    const QByteArray user = m_userName.toUtf8();
    const QByteArray password = m_password.toUtf8();
    if (!mysql_real_connect(h, name.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), host.port, nullptr,
                            0)) {
        const Failure failure(QString::fromUtf8(mysql_error(h)), mysql_errno(h));
        mysql_close(h);
        throw failure;
    }
    // A Galera node: skip one that is not part of the working cluster (it
    // refuses every statement), and make each read wait until the writes
    // committed anywhere in the cluster have arrived here. A server without
    // the wsrep variables is a plain one.
    static const char galeraCheck[] =
        "SELECT @@wsrep_on, (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
        "WHERE VARIABLE_NAME = 'WSREP_READY')";
    bool galera = false;
    bool ready = true;
    if (mysql_real_query(h, galeraCheck, sizeof galeraCheck - 1) == 0) {
        if (MYSQL_RES* res = mysql_store_result(h)) {
            if (MYSQL_ROW row = mysql_fetch_row(res)) {
                galera = row[0] && qstrcmp(row[0], "1") == 0;
                ready = !galera || (row[1] && qstricmp(row[1], "ON") == 0);
            }
            mysql_free_result(res);
        }
    }
    static const char syncWait[] = "SET SESSION wsrep_sync_wait = 1";
    if (galera && ready && mysql_real_query(h, syncWait, sizeof syncWait - 1) != 0)
        ready = false;
    if (!ready) {
        mysql_close(h);
        throw Failure(QStringLiteral("WSREP has not yet prepared node for application use"), 1047);
    }
    return h;
}

void Connection::open()
{
    if (m_handle)
        return;
    BusyScope busy;
    const QList<Host> hosts = hostList(m_server, m_port);
    const QByteArray database = m_database.toUtf8();
    if (hosts.isEmpty())
        throw Failure(m_lastError = QStringLiteral("No database server is set"));
    // Each host gets the connect timeout; the message names every host that
    // failed, so that a list of dead hosts reads as such.
    QStringList messages;
    unsigned int code = 0;
    for (const Host& host : hosts) {
        try {
            m_handle = connectTo(host, database);
            m_lastError.clear();
            return;
        } catch (const Failure& failure) {
            messages << failure.text();
            code = failure.code();
        }
    }
    m_lastError = messages.join(u'\n');
    throw Failure(m_lastError, code);
}

bool Connection::checkConnected()
{
    if (m_handle && mysql_ping(m_handle) == 0)
        return true;
    close();
    try {
        open();
    } catch (const Failure&) {
        return false;
    }
    return true;
}

void Connection::close()
{
    if (!m_handle)
        return;
    mysql_close(m_handle);
    m_handle = nullptr;
    m_inTransaction = false;
}

void Connection::raiseError()
{
    const unsigned int code = m_handle ? mysql_errno(m_handle) : 0;
    const QString message = m_handle ? QString::fromUtf8(mysql_error(m_handle)) : QString();
    Failure failure(message, code);
    if (failure.connectionLost())
        close();
    throw failure;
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
    m_inTransaction = true;
}

void Connection::commit()
{
    m_inTransaction = false;
    execute(QStringLiteral("COMMIT"));
}

void Connection::rollback()
{
    m_inTransaction = false;
    // A rollback after a lost connection has nothing left to undo.
    if (m_handle && mysql_rollback(m_handle) != 0)
        close();
}

} // namespace store

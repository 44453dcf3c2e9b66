#include "store/Connection.h"

#include "store/AsyncCalls.h"
#include "store/Busy.h"
#include "store/CertificateProbe.h"
#include "store/DbSettings.h"
#include "store/Failure.h"
#include "store/QueryKiller.h"
#include "store/ServerMessage.h"
#include "store/ServerWait.h"
#include "store/Settings.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <errmsg.h>
#include <mysql.h>
#include <sys/socket.h>

namespace store {

namespace {

// Every session reads quoted texts as typed: a backslash is an ordinary character.
constexpr const char* sessionInit =
    "SET SESSION sql_mode = CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')";
// A row locked by another client makes a writer wait seconds, not the
// server's default of fifty: the conflict is then retried or reported.
constexpr const char* lockWaitInit = "SET SESSION innodb_lock_wait_timeout = 5";

// A ping that gets no answer within this long counts as a lost connection.
constexpr int pingBoundMs = 2000;
// A connection unused for longer is pinged before its next statement.
constexpr qint64 idleMs = 60 * 1000;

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

bool Connection::openFromSettings()
{
    configureFromSettings();
    return tryOpen();
}

bool Connection::tryOpen()
{
    try {
        open();
    } catch (const Failure& failure) {
        if (failure.code() == wait::cancelledCode)
            throw;
        return false;
    }
    return true;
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

void Connection::pinCertificate(async::ConnectTarget& target)
{
    const Settings& s = settings();
    tls::Options& options = target.tls;
    const QString host = QString::fromUtf8(target.host);
    if (options.mode == tls::Mode::Off)
        return;
    if (!s.ca.isEmpty() && s.fingerprint.isEmpty()) {
        // The library's own words for a missing file would not say which.
        if (!QFileInfo(s.ca).isReadable())
            throw Failure(tls::refusal(tls::Cause::CaUnusable, host, s.ca),
                          CR_SSL_CONNECTION_ERROR);
        options.ca = QFile::encodeName(s.ca);
    }
    if (options.mode == tls::Mode::Verify && s.fingerprint.isEmpty())
        return;
    const QSslCertificate certificate =
        serverCertificate(host, target.port, int(dbConnectTimeout) * 1000);
    if (!s.fingerprint.isEmpty() &&
        certificate.digest(QCryptographicHash::Sha256).toHex().toUpper() != s.fingerprint)
        throw Failure(
            tls::refusal(
                tls::Cause::FingerprintMismatch, host,
                QStringLiteral("SHA-256 %1")
                    .arg(QString::fromLatin1(
                        certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper()))),
            CR_SSL_CONNECTION_ERROR);
    options.peerSha1 = certificate.digest(QCryptographicHash::Sha1).toHex().toUpper();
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
    mysql_optionsv(h, MYSQL_INIT_COMMAND, lockWaitInit);
    my_bool noReconnect = 0;
    mysql_optionsv(h, MYSQL_OPT_RECONNECT, &noReconnect);
    mysql_optionsv(h, MYSQL_OPT_NONBLOCK, nullptr);

    async::ConnectTarget target = {host.name.toUtf8(),  host.port, m_userName.toUtf8(),
                                   m_password.toUtf8(), database,  {}};
    const int bound = int(dbConnectTimeout) * 1000;
    target.tls.mode = settings().tlsFor(host.name);
    // Whatever ends the attempt closes the handle once; a cancel or silence
    // shuts its socket first, so that closing waits on nothing.
    auto giveUp = [h](bool cut) {
        if (cut)
            ::shutdown(mysql_get_socket(h), SHUT_RDWR);
        mysql_close(h);
    };
    bool ready = true;
    MYSQL* connected = nullptr;
    try {
        // The client library looks names up blocking: the name is looked up
        // first, in the event loop, and handed over as it is, so that the
        // server's certificate can still be checked against it.
        wait::resolve(host.name, bound);
        pinCertificate(target);
        tls::apply(h, target.tls);
        connected = async::realConnect(h, target, bound);
        if (connected)
            tls::keepNonBlocking(h);
        // A Galera node: skip one that is not part of the working cluster
        // (it refuses every statement), and make each read wait until the
        // writes committed anywhere in the cluster have arrived here. A
        // server without the wsrep variables is a plain one.
        static const QByteArray galeraCheck =
            "SELECT @@wsrep_on, (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS "
            "WHERE VARIABLE_NAME = 'WSREP_READY')";
        bool galera = false;
        if (connected && async::realQuery(h, galeraCheck, bound) == 0) {
            if (MYSQL_RES* res = async::storeResult(h, bound)) {
                if (MYSQL_ROW row = mysql_fetch_row(res)) {
                    galera = row[0] && qstrcmp(row[0], "1") == 0;
                    ready = !galera || (row[1] && qstricmp(row[1], "ON") == 0);
                }
                mysql_free_result(res);
            }
        }
        static const QByteArray syncWait = "SET SESSION wsrep_sync_wait = 1";
        if (galera && ready && async::realQuery(h, syncWait, bound) != 0)
            ready = false;
    } catch (const Failure&) {
        giveUp(true);
        throw;
    }
    if (!connected) {
        const QString text = QString::fromUtf8(mysql_error(h));
        const tls::Cause cause = tls::causeOf(mysql_errno(h), text);
        const Failure failure(cause == tls::Cause::None ? serverMessage(mysql_errno(h), text)
                                                        : tls::refusal(cause, host.name, text),
                              mysql_errno(h));
        giveUp(false);
        throw failure;
    }
    if (target.tls.mode != tls::Mode::Off && !mysql_get_ssl_cipher(h)) {
        giveUp(false);
        throw Failure(tls::refusal(tls::Cause::NoTls, host.name, QStringLiteral("no cipher")),
                      CR_SSL_CONNECTION_ERROR);
    }
    if (!ready) {
        giveUp(false);
        throw Failure(QStringLiteral("데이터베이스 서버 %1이(가) 아직 클러스터에 합류하지 않아 "
                                     "요청을 받을 수 없습니다. 잠시 후 다시 시도하거나 "
                                     "관리자에게 알려 주세요.\n(WSREP has not yet prepared "
                                     "node for application use)")
                          .arg(host.name),
                      1047);
    }
    m_connectedTo = target;
    m_lastUsed.start();
    return h;
}

void Connection::open()
{
    wait::refuseInsideWait();
    if (m_handle)
        return;
    BusyScope busy(QStringLiteral("서버에 연결하는 중"));
    const QList<Host> hosts = hostList(m_server, m_port);
    const QByteArray database = m_database.toUtf8();
    if (hosts.isEmpty())
        throw Failure(m_lastError = QStringLiteral("No database server is set"));
    // Each host gets the connect timeout once; the message names every host
    // that failed, so that a list of dead hosts reads as such. After a host
    // went silent, the next connect begins with the one after it.
    QStringList messages;
    unsigned int code = 0;
    const qsizetype first = m_nextHost % hosts.size();
    m_nextHost = 0;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const qsizetype index = (first + i) % hosts.size();
        const Host& host = hosts[index];
        const QString key = host.name + u':' + QString::number(host.port);
        // One piece of work may ask for the connection in several places:
        // a host gets one attempt in it.
        const unsigned int work = BusyScope::currentWork();
        if (work != 0 && m_failedIn.value(key) == work) {
            messages << m_failedWith.value(key);
            continue;
        }
        try {
            m_handle = connectTo(host, database);
            m_hostIndex = index;
            m_failedIn.remove(key);
            m_lastError.clear();
            return;
        } catch (const Failure& failure) {
            if (failure.code() == wait::cancelledCode)
                throw;
            messages << failure.text();
            code = failure.code();
            m_failedIn[key] = work;
            m_failedWith[key] = failure.text();
        }
    }
    m_lastError = messages.join(u'\n');
    throw Failure(m_lastError, code);
}

bool Connection::checkConnected()
{
    wait::refuseInsideWait();
    if (m_handle) {
        try {
            if (async::ping(m_handle, pingBoundMs) == 0) {
                m_lastUsed.start();
                return true;
            }
        } catch (const Failure& failure) {
            if (failure.code() == wait::cancelledCode) {
                cutOff(false);
                close();
                throw;
            }
            goSilent();
        }
    }
    close();
    return tryOpen();
}

void Connection::close()
{
    if (!m_handle)
        return;
    m_previousSession = mysql_thread_id(m_handle);
    m_previousHost = m_connectedTo.host;
    m_previousPort = m_connectedTo.port;
    mysql_close(m_handle);
    m_handle = nullptr;
    m_inTransaction = false;
}

bool Connection::onPreviousServer() const
{
    return m_handle && m_previousSession != 0 && m_connectedTo.host == m_previousHost &&
           m_connectedTo.port == m_previousPort;
}

void Connection::cutOff(bool stopStatement)
{
    if (!m_handle)
        return;
    // The socket is shut at once, so that nothing the client library still
    // does on this handle (reading the rest of a result, saying goodbye)
    // waits on the server.
    const unsigned long thread = mysql_thread_id(m_handle);
    ::shutdown(mysql_get_socket(m_handle), SHUT_RDWR);
    if (stopStatement && thread != 0)
        QueryKiller::start(m_connectedTo, thread);
}

void Connection::goSilent()
{
    cutOff(false);
    // The next connect begins with the next host of the list.
    m_nextHost = m_hostIndex + 1;
}

void Connection::settle(const Failure& failure)
{
    if (failure.code() == wait::cancelledCode) {
        cutOff(true);
        close();
    } else if (failure.code() == CR_SERVER_LOST && m_handle) {
        // Silence (a loss the library reported itself has closed the handle
        // already): the next connect begins with the next host.
        goSilent();
        close();
    }
}

void Connection::checkIdle()
{
    if (!m_handle || !m_lastUsed.isValid() || m_lastUsed.elapsed() < idleMs || m_inTransaction)
        return;
    try {
        if (async::ping(m_handle, pingBoundMs) == 0) {
            m_lastUsed.start();
            return;
        }
    } catch (const Failure& failure) {
        settle(failure);
        if (failure.code() == wait::cancelledCode)
            throw;
    }
    close();
}

void Connection::raiseError()
{
    const unsigned int code = m_handle ? mysql_errno(m_handle) : 0;
    const QString message = m_handle ? QString::fromUtf8(mysql_error(m_handle)) : QString();
    Failure failure(serverMessage(code, message), code);
    if (failure.connectionLost())
        close();
    throw failure;
}

void Connection::execute(const QString& sql)
{
    wait::refuseInsideWait();
    checkIdle();
    open();
    BusyScope busy;
    const QByteArray text = sql.toUtf8();
    try {
        if (async::realQuery(m_handle, text, wait::statementSilenceMs()) != 0)
            raiseError();
        // A statement may still hand back rows; they are not wanted here.
        do {
            if (MYSQL_RES* res = async::storeResult(m_handle, wait::statementSilenceMs()))
                mysql_free_result(res);
        } while (async::nextResult(m_handle, wait::statementSilenceMs()) == 0);
    } catch (const Failure& failure) {
        settle(failure);
        throw;
    }
    m_lastUsed.start();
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
    if (!m_handle)
        return;
    // A rollback after a lost connection has nothing left to undo.
    try {
        if (!async::rollback(m_handle, pingBoundMs))
            close();
    } catch (const Failure& failure) {
        settle(failure);
        close();
        if (failure.code() == wait::cancelledCode)
            throw;
    }
}

} // namespace store

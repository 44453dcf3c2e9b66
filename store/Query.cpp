/*
 * Runs one SQL statement on a Connection and exposes its current row. open() and openStreaming()
 * go through run() and start(), which send the text, keep the result stored or streaming, build
 * the lower-case name and type tables, and fetch the first row; next() fetches the following row.
 * A Failure from either path passes through abandon() before it is rethrown, so the connection
 * hears of it and the query is closed. Pointers from rawValue() stay valid only until the next
 * fetch or close().
 */
#include "store/Query.h"

#include "base/DateTime.h"
#include "base/Utf8Text.h"
#include "base/WholeNumber.h"
#include "store/AsyncCalls.h"
#include "store/Busy.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/ServerWait.h"

#include <QDate>
#include <errmsg.h>
#include <mysql.h>

namespace store {

Query::~Query()
{
    close();
}

void Query::setConnection(Connection* connection)
{
    // The old result is freed before the connection pointer changes.
    close();
    m_connection = connection;
}

// Resets every cursor field as well as the result, so that afterwards eof() is true, isActive() is
// false and fieldIndex() gives -1 for any name.
void Query::close()
{
    if (m_result)
        mysql_free_result(m_result);
    m_result = nullptr;
    m_row = nullptr;
    m_lengths = nullptr;
    m_count = 0;
    m_columns = 0;
    m_streaming = false;
    m_names.clear();
    m_types.clear();
}

void Query::open()
{
    run(false);
}

void Query::openStreaming()
{
    run(true);
}

void Query::run(bool streaming)
{
    // A statement cannot start while a server wait runs: this raises Failure when one is under
    // way.
    wait::refuseInsideWait();
    close();
    if (!m_connection)
        throw Failure(QStringLiteral("Connection not defined"));
    // Only store::Failure is caught here; any other exception leaves the connection as it stands.
    try {
        start(streaming);
    } catch (const Failure& failure) {
        abandon(failure);
        throw;
    }
}

void Query::abandon(const Failure& failure)
{
    // A cancel or a silent server: the socket is shut before the result,
    // which may still hold unread rows, is let go.
    if (failure.code() == wait::cancelledCode || failure.code() == CR_SERVER_LOST)
        m_connection->cutOff(false);
    m_connection->settle(failure);
    close();
}

void Query::start(bool streaming)
{
    m_connection->checkIdle();
    m_connection->open();
    BusyScope busy;
    MYSQL* h = m_connection->handle();
    const QByteArray text = m_sql.toUtf8();
    // The settings' timeout turned into milliseconds, for example 30 s gives 30000.
    const int silence = wait::statementSilenceMs();
    if (async::realQuery(h, text, silence) != 0) {
        // A read outside a transaction may be sent again on a fresh
        // connection: a server restarted since the last statement then costs
        // a reconnect, not an error. Inside a transaction the loss undid the
        // writes before it, and the writer decides.
        const bool resend =
            !m_connection->inTransaction() && Failure::isConnectionLoss(mysql_errno(h));
        // Only one resend: if the fresh connection fails too, the second error is raised.
        if (!resend)
            m_connection->raiseError();
        m_connection->close();
        m_connection->open();
        // The handle is read again after reopening; the old pointer is not reused.
        h = m_connection->handle();
        if (async::realQuery(h, text, silence) != 0)
            m_connection->raiseError();
    }
    // mysql_use_result leaves the rows on the wire to be pulled one by one in fetch(); storeResult
    // waits until the whole result has arrived.
    m_result = streaming ? mysql_use_result(h) : async::storeResult(h, silence);
    if (!m_result) {
        // A null result with no fields is a statement that returns no rows, such as an UPDATE;
        // with fields it means the read failed.
        if (mysql_field_count(h) != 0)
            m_connection->raiseError();
        return; // a statement without rows opens empty
    }
    m_streaming = streaming;
    // A stored result knows its row count up front; a streaming one starts at 0, and fetch()
    // counts each row as it arrives.
    m_count = streaming ? 0 : qint64(mysql_num_rows(m_result));
    m_columns = int(mysql_num_fields(m_result));
    const MYSQL_FIELD* fields = mysql_fetch_fields(m_result);
    for (int i = 0; i < m_columns; ++i) {
        const QString name = QString::fromUtf8(fields[i].name, fields[i].name_length).toLower();
        // On a duplicate name the first column wins: "SELECT a.ID, b.id" maps "id" to 0.
        if (!m_names.contains(name))
            m_names.insert(name, i);
        // Kept in column order so asDateTime() can look up a column's server type by its index.
        m_types.append(int(fields[i].type));
    }
    // Makes the first row current; an empty result leaves eof() true at once.
    fetch();
}

void Query::execute()
{
    close();
    if (!m_connection)
        throw Failure(QStringLiteral("Connection not defined"));
    // Blank SQL returns without contacting the server.
    if (m_sql.trimmed().isEmpty())
        return;
    m_connection->execute(m_sql);
}

void Query::next()
{
    if (!m_result)
        return;
    try {
        fetch();
    } catch (const Failure& failure) {
        abandon(failure);
        throw;
    }
}

void Query::fetch()
{
    if (!m_streaming) {
        // A stored result is already in memory, so this never waits.
        m_row = mysql_fetch_row(m_result);
        m_lengths = m_row ? mysql_fetch_lengths(m_result) : nullptr;
        return;
    }
    m_row = async::fetchRow(m_connection->handle(), m_result, wait::statementSilenceMs());
    m_lengths = m_row ? mysql_fetch_lengths(m_result) : nullptr;
    if (m_row) {
        // Rows that arrive faster than they are read never make the client
        // library wait: the window gets its turn here.
        if ((++m_count & 1023) == 0)
            wait::breathe(m_count);
    } else if (mysql_errno(m_connection->handle()) != 0) {
        m_connection->raiseError();
    }
}

int Query::fieldIndex(const QString& name) const
{
    return m_names.value(name.toLower(), -1);
}

int Query::requireField(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Failure(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

const char* Query::rawValue(int index, std::size_t* length) const
{
    // No current row, an index out of range and a NULL value all give nullptr with length 0.
    if (!m_row || index < 0 || index >= m_columns || !m_row[index]) {
        *length = 0;
        return nullptr;
    }
    *length = m_lengths[index];
    return m_row[index];
}

qint64 Query::wholeNumberAt(int index) const
{
    std::size_t length;
    const char* value = rawValue(index, &length);
    if (!value)
        return 0;
    const QByteArrayView digits(value, qsizetype(length));
    // Only text that parses as a 64-bit whole number is accepted; a decimal such as "1.5" raises
    // Failure.
    if (const auto n = base::parseInt64(digits))
        return *n;
    throw Failure(
        QStringLiteral("'%1' is not a valid integer value").arg(base::textFromUtf8(digits)));
}

QString Query::asString(const QString& name) const
{
    std::size_t n;
    const char* v = rawValue(requireField(name), &n);
    return v ? base::textFromUtf8(QByteArrayView(v, qsizetype(n))) : QString();
}

int Query::asInteger(const QString& name) const
{
    std::size_t n;
    const char* v = rawValue(requireField(name), &n);
    if (!v)
        return 0;
    return base::strToInt(QString::fromUtf8(v, qsizetype(n)));
}

namespace {

// "HH:MM:SS[.frac]" with hours possibly above 23 or negative, as TIME gives it.
bool parseTime(QStringView t, qint64* seconds)
{
    // The sign applies to the whole value: "-01:30:00" gives 3600+1800 = 5400, then -5400.
    bool negative = t.startsWith(u'-');
    if (negative)
        t = t.mid(1);
    const auto parts = t.split(u':');
    if (parts.size() != 3)
        return false;
    const auto h = base::parseInt(parts[0]);
    const auto m = base::parseInt(parts[1]);
    bool okS = false;
    const double s = parts[2].toDouble(&okS);
    if (!h || !m || !okS)
        return false;
    *seconds = qint64(*h) * 3600 + *m * 60 + qint64(s);
    if (negative)
        *seconds = -*seconds;
    return true;
}

} // namespace

double Query::asDateTime(const QString& name) const
{
    const int i = requireField(name);
    std::size_t n;
    const char* v = rawValue(i, &n);
    if (!v)
        return 0.0;
    const QString text = QString::fromUtf8(v, qsizetype(n));
    const QStringView view(text);
    const int type = m_types.value(i);
    if (type == MYSQL_TYPE_TIME) {
        qint64 seconds;
        if (!parseTime(view, &seconds))
            throw Failure(QStringLiteral("'%1' is not a valid time").arg(text));
        // A TIME value becomes a fraction of a day: 43200 s gives 0.5.
        return double(seconds) / 86400.0;
    }
    // A zero date reads as 0.0, the same as NULL.
    if (text.startsWith(QLatin1String("0000-00-00")))
        return 0.0;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw Failure(QStringLiteral("'%1' is not a valid date and time").arg(text));
    qint64 seconds = 0;
    // Text longer than the date plus its separator carries a time from position 11; a plain DATE
    // of 10 characters keeps 0 seconds.
    if (text.size() > 11 && !parseTime(view.mid(11), &seconds))
        throw Failure(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return base::toDateTime(date, seconds);
}

} // namespace store

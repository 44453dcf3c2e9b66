#include "entry/SalesRecordWriter.h"

#include "base/WholeNumber.h"
#include "entry/SalesStatements.h"
#include "entry/SpendLines.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Retry.h"
#include "store/ServerMessage.h"
#include "store/ServerWait.h"

namespace entry {

SalesRecordWriter::SalesRecordWriter(store::Connection* connection, const QString& unsettledPath)
    : m_connection(connection), m_query(connection), m_file(unsettledPath)
{
}

SalesRecordWriter::Outcome SalesRecordWriter::write(const SalesWrite& write)
{
    m_settlement = Settlement::None;
    // A save whose outcome is unknown is settled before anything else is
    // written: writing blindly could save the record twice.
    const std::optional<SentWrite> pending = m_file.load();
    m_kept = pending;
    reconnectOrRaise();
    if (!pending)
        return writeOwn(write);
    const bool here = m_pendingHere;
    const bool sameNew = pending->write.salesId == 0 && write.salesId == 0 &&
                         pending->write.values == write.values &&
                         linesWritten(pending->write) == linesWritten(write);
    // A stored record loaded in this showing: what the user confirmed of it
    // now is what is to be stored, whatever became of the earlier save.
    const bool sameStored = write.salesId != 0 && pending->write.salesId == write.salesId;
    if (!here && !sameNew && !sameStored) {
        settleAlone(*pending);
        return writeOwn(write);
    }
    // The file keeps the earlier save until this write's COMMIT replaces it:
    // a write that fails before then leaves it to be settled again.
    const bool stored = isStored(*pending);
    if (!here)
        m_settlement = stored ? Settlement::Found : Settlement::Replaced;
    if (stored && pending->write.values == write.values &&
        linesWritten(pending->write) == linesWritten(write)) {
        m_file.remove();
        return Outcome::Saved;
    }
    return writeOwn(stored ? over(*pending, write) : write);
}

SalesRecordWriter::Settlement SalesRecordWriter::settlePending()
{
    m_settlement = Settlement::None;
    const std::optional<SentWrite> pending = m_file.load();
    m_kept = pending;
    if (!pending)
        return m_settlement;
    reconnectOrRaise();
    m_pendingHere = false;
    settleAlone(*pending);
    return m_settlement;
}

void SalesRecordWriter::settleAlone(const SentWrite& pending)
{
    if (isStored(pending)) {
        m_file.remove();
        m_settlement = Settlement::Found;
        return;
    }
    // Until its new COMMIT replaces it, the file keeps the save as it was.
    if (writeLoop(pending.write) == Outcome::Missing) {
        m_file.remove();
        m_settlement = Settlement::Gone;
        return;
    }
    m_settlement = Settlement::WrittenAgain;
}

SalesRecordWriter::Outcome SalesRecordWriter::writeOwn(const SalesWrite& write)
{
    m_pendingHere = false;
    try {
        return writeLoop(write);
    } catch (...) {
        // What is kept now is this confirmation's own save.
        m_pendingHere = m_file.exists();
        throw;
    }
}

TSpendRecordArray SalesRecordWriter::linesWritten(const SalesWrite& write)
{
    TSpendRecordArray lines;
    const bool written = write.salesId == 0 ? !write.values.spendHist.trimmed().isEmpty() &&
                                                  base::strToIntDef(write.values.spendAmt, 0) > 0
                                            : write.syncLines;
    for (int n = 1; written && n < write.confirmed.size(); ++n) {
        TSpendRecord line = write.confirmed[n];
        if (!lineCounts(line))
            continue;
        line.sSpendID = 0;
        lines.append(line);
    }
    return lines;
}

SalesWrite SalesRecordWriter::over(const SentWrite& stored, const SalesWrite& write)
{
    // The confirmation the user made after a save that did land: it becomes
    // an update of the stored record. When its lines differ from those
    // written, the stored lines (as far as a list shows them) are replaced;
    // a stored record whose expense list was not opened keeps its lines.
    SalesWrite next = write;
    next.salesId = stored.salesId;
    next.syncLines = (write.salesId == 0 || write.syncLines) &&
                     linesWritten(stored.write) != linesWritten(write);
    if (!next.syncLines)
        return next;
    next.shown = loadSpendLines(m_query, stored.salesId);
    next.confirmed = TSpendRecordArray(1) + linesWritten(write);
    return next;
}

SalesRecordWriter::Outcome SalesRecordWriter::writeLoop(const SalesWrite& write)
{
    bool wroteAgain = false;
    for (;;) {
        try {
            Outcome outcome = Outcome::Saved;
            m_conflictRetries += store::retryConflicts([&] { outcome = transaction(write); });
            return outcome;
        } catch (const store::Failure& failure) {
            // A COMMIT cut off by the user or by a silent server has an
            // outcome nobody knows yet: the file keeps it until it is settled.
            const bool cut = failure.code() == store::wait::cancelledCode;
            if (!failure.connectionLost() && !cut)
                throw;
            if (m_commitSent)
                m_kept = m_current;
            if (wroteAgain || cut)
                throw;
        }
        wroteAgain = true;
        ++m_reconnects;
        reconnectOrRaise();
        if (m_commitSent && isStored(*m_current)) {
            m_file.remove();
            return Outcome::Saved;
        }
    }
}

void SalesRecordWriter::reconnectOrRaise()
{
    if (!m_connection->checkConnected())
        throw unreachable(m_connection->lastError());
}

store::Failure SalesRecordWriter::unreachable(const QString& serverText)
{
    return store::Failure(store::unreachableMessage(serverText));
}

SalesRecordWriter::Outcome SalesRecordWriter::transaction(const SalesWrite& write)
{
    m_commitSent = false;
    m_current.reset();
    m_connection->begin();
    try {
        SentWrite written{write, write.salesId, 0};
        if (write.salesId != 0) {
            // An UPDATE of a row deleted since it was loaded writes nothing and
            // would still pass for a save; the lock keeps it until the commit.
            m_query.setSql(salesLockSql(write.salesId));
            m_query.open();
            const bool found = m_query.recordCount() > 0;
            m_query.close();
            if (!found) {
                m_connection->rollback();
                return Outcome::Missing;
            }
            run(salesUpdateSql(write.values, write.salesId, write.today));
            if (write.syncLines) {
                const QStringList statements =
                    spendSyncSql(write.salesId, write.values.saleDate, write.shown, write.confirmed,
                                 write.values.memberId, write.today);
                for (const QString& sql : statements) {
                    run(sql);
                    if (written.firstSpendId == 0 && sql.startsWith(QLatin1String("INSERT")))
                        written.firstSpendId = lastInsertId();
                }
            }
        } else {
            run(salesInsertSql(write.values, write.today));
            // The id this connection's insert got: another client's insert in
            // between cannot capture the lines.
            written.salesId = lastInsertId();
            for (const TSpendRecord& line : linesWritten(write))
                run(spendInsertSql(written.salesId, write.values.saleDate, line,
                                   write.values.memberId, write.today));
        }
        m_current = written;
        if (beforeCommit)
            beforeCommit();
        // Kept before the COMMIT goes out: whatever happens to its answer,
        // even an end of the program, the save is not forgotten.
        m_file.save(written);
        m_commitSent = true;
        commit();
    } catch (...) {
        if (!m_commitSent)
            m_connection->rollback();
        throw;
    }
    return Outcome::Saved;
}

void SalesRecordWriter::commit()
{
    try {
        m_connection->commit();
    } catch (const store::Failure& failure) {
        // Refused by the server, the transaction is undone: the file goes
        // back to the save it kept before, if any.
        if (!failure.connectionLost() && failure.code() != store::wait::cancelledCode) {
            if (m_kept)
                m_file.save(*m_kept);
            else
                m_file.remove();
        }
        throw;
    }
    m_kept.reset();
    m_file.remove();
}

void SalesRecordWriter::awaitCutSession()
{
    // The server may still be committing in the session whose answer was
    // lost: its rows are looked for once that session has ended.
    if (!m_connection->onPreviousServer())
        return;
    for (int attempt = 0; attempt < 50; ++attempt) {
        m_query.setSql(sessionAliveSql(m_connection->previousSession()));
        m_query.open();
        const bool alive = m_query.asInteger(QStringLiteral("ALIVE")) > 0;
        m_query.close();
        if (!alive)
            return;
        store::wait::pause(100);
    }
}

bool SalesRecordWriter::isStored(const SentWrite& written)
{
    awaitCutSession();
    if (written.write.salesId == 0) {
        // The id alone could name another client's record if the server gave
        // it out again after a crash: the values must be the ones written.
        m_query.setSql(salesLoadSql(written.salesId));
        m_query.open();
        const SalesValues& v = written.write.values;
        const bool stored =
            m_query.recordCount() > 0 &&
            m_query.asString(QStringLiteral("member_id")) == v.memberId &&
            m_query.asString(QStringLiteral("sale_date")) == v.saleDate.toString(Qt::ISODate) &&
            m_query.asString(QStringLiteral("card_amt")) == wholeNumber(v.cardAmt) &&
            m_query.asString(QStringLiteral("cash_amt")) == wholeNumber(v.cashAmt) &&
            m_query.asString(QStringLiteral("etc_amt")) == wholeNumber(v.etcAmt);
        m_query.close();
        return stored;
    }
    if (written.firstSpendId != 0) {
        m_query.setSql(spendFindSql(written.salesId, written.firstSpendId));
        m_query.open();
        const bool stored = m_query.recordCount() > 0;
        m_query.close();
        return stored;
    }
    // An update that inserted no line leaves nothing to look for, and writing
    // it again changes nothing that the first write did.
    return false;
}

int SalesRecordWriter::lastInsertId()
{
    m_query.setSql(lastInsertIdSql());
    m_query.open();
    const int id = m_query.asInteger(QStringLiteral("ID"));
    m_query.close();
    return id;
}

void SalesRecordWriter::run(const QString& sql)
{
    m_query.setSql(sql);
    m_query.execute();
}

} // namespace entry

#pragma once

#include "entry/SalesValues.h"
#include "entry/TSpendRecord.h"
#include "store/Failure.h"
#include "store/Query.h"

#include <QDate>
#include <functional>
#include <optional>

namespace store {
class Connection;
}

namespace entry {

// What one confirmation of the sales entry dialog writes.
struct SalesWrite
{
    int salesId = 0; // the record's id; 0 for a new record
    SalesValues values;
    QDate today;
    // A new record: its lines, those with content are inserted under it.
    // An existing record: when syncLines is set, the stored lines that the
    // expense list showed and the lines it handed back, brought in line.
    TSpendRecordArray shown;
    TSpendRecordArray confirmed;
    bool syncLines = false;
};

// The write behind the sales entry dialog's OK, on the dialog's connection.
// One confirmation is one transaction: all of it or nothing. It survives what
// a server or a cluster does to a write:
// - a transaction undone as a deadlock or cluster conflict is run again whole;
// - a connection lost before the COMMIT was sent is made again and the
//   transaction run once more (the server undid the first);
// - a COMMIT whose answer was lost is settled by looking for the rows it wrote
//   by their ids: found, the save is done; not found, it is written again,
//   once. When the server cannot be reached to settle it, the question waits
//   for the next write, which settles it first; if the user changed the
//   record in between, the changes are then written over the stored record.
//   Never a duplicate, never a loss.
// Failures that remain are raised with the server's message.
class SalesRecordWriter
{
public:
    enum class Outcome
    {
        Saved,
        Missing, // the existing record was deleted since it was loaded
    };

    explicit SalesRecordWriter(store::Connection* connection);

    Outcome write(const SalesWrite& write);

    // A new showing of the dialog: a save left unsettled by an earlier showing
    // is no longer this dialog's to settle.
    void forget() { m_unsettled.reset(); }
    bool unsettled() const { return m_unsettled.has_value(); }

    // The Korean message for a server that cannot be reached, with the
    // server's own text as its detail line.
    static store::Failure unreachable(const QString& serverText);

    // Conflicts run again and connections made again since construction.
    int conflictRetries() const { return m_conflictRetries; }
    int reconnects() const { return m_reconnects; }

    // Runs right before the COMMIT is sent; tests cut the connection here.
    std::function<void()> beforeCommit;

private:
    // The ids a transaction wrote, known before its COMMIT.
    struct Written
    {
        SalesWrite write;
        int salesId = 0;
        int firstSpendId = 0; // an expense line it inserted, 0 when none
    };

    Outcome transaction(const SalesWrite& write);
    Outcome writeLoop(const SalesWrite& write);
    SalesWrite over(const Written& stored, const SalesWrite& write);
    // The lines a write puts into spend, without ids: a new record's only when
    // it has a history and an expense total above 0, an existing record's
    // when its lines are brought in line.
    static TSpendRecordArray linesWritten(const SalesWrite& write);
    bool isStored(const Written& written);
    void awaitCutSession();
    int lastInsertId();
    void run(const QString& sql);
    void reconnectOrRaise();

    store::Connection* m_connection;
    store::Query m_query;
    std::optional<Written> m_current;
    std::optional<Written> m_unsettled;
    bool m_commitSent = false;
    int m_conflictRetries = 0;
    int m_reconnects = 0;
};

} // namespace entry

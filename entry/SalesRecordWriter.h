#pragma once

#include "entry/SalesWrite.h"
#include "entry/UnsettledSaveFile.h"
#include "store/Failure.h"
#include "store/Query.h"

#include <functional>
#include <optional>

namespace store {
class Connection;
}

namespace entry {

// The write behind the sales entry dialog's OK, on the dialog's connection.
// One confirmation is one transaction: all of it or nothing. It survives what
// a server or a cluster does to a write:
// - a transaction undone as a deadlock or cluster conflict is run again whole;
// - a connection lost before the COMMIT was sent is made again and the
//   transaction run once more (the server undid the first);
// - a COMMIT whose answer was lost is settled by looking for the rows it wrote
//   by their ids: found, the save is done; not found, it is written again,
//   once. Never a duplicate, never a loss.
// Right before each COMMIT the save is put into the unsettled-save file, and
// it is taken out once the COMMIT's outcome is known. So a save that could
// not be settled (the server stayed away, the user cancelled, the program
// ended) waits there, across showings of the dialog and restarts, until the
// next write or settlePending() settles it first:
// - left by this showing's own confirmation: the record the user is still
//   editing. Found, a changed confirmation is written over the stored record;
//   not found, the confirmation is written.
// - left earlier, and the user typed the same new record again, or confirmed
//   the same stored record afresh: found, the same new record counts as saved;
//   otherwise the confirmation is what is written.
// - left earlier for another record: settled on its own first (written again
//   when not found), then the confirmation is written.
// Failures that remain are raised with the server's message.
class SalesRecordWriter
{
public:
    enum class Outcome
    {
        Saved,
        Missing, // the existing record was deleted since it was loaded
    };

    // What became of a save left unsettled by an earlier showing or run.
    enum class Settlement
    {
        None,         // there was none, or it was this showing's own
        Found,        // it is on the server
        WrittenAgain, // it was not, and was written again
        Replaced,     // it was not, and the confirmation of its record was written
        Gone,         // it was not, and its record has been deleted since
    };

    // `unsettledPath`: where a save of unknown outcome is kept.
    SalesRecordWriter(store::Connection* connection, const QString& unsettledPath);

    Outcome write(const SalesWrite& write);
    // Settles a save left unsettled, on its own. Raises a failure when the
    // server cannot be reached (the save stays kept) or when the file cannot
    // be read (moved aside, see UnsettledSaveFile::load).
    Settlement settlePending();
    // What the last write() or settlePending() settled of an earlier save.
    Settlement settlement() const { return m_settlement; }

    // A new showing of the dialog: a save still unsettled is no longer the
    // record being edited, but it stays kept until it is settled.
    void newShowing() { m_pendingHere = false; }
    bool unsettled() const { return m_file.exists(); }
    const UnsettledSaveFile& unsettledFile() const { return m_file; }

    // The Korean message for a server that cannot be reached, with the
    // server's own text as its detail line.
    static store::Failure unreachable(const QString& serverText);

    // Conflicts run again and connections made again since construction.
    int conflictRetries() const { return m_conflictRetries; }
    int reconnects() const { return m_reconnects; }

    // Runs right before the COMMIT is sent; tests cut the connection here.
    std::function<void()> beforeCommit;

private:
    Outcome transaction(const SalesWrite& write);
    Outcome writeLoop(const SalesWrite& write);
    Outcome writeOwn(const SalesWrite& write);
    void settleAlone(const SentWrite& pending);
    SalesWrite over(const SentWrite& stored, const SalesWrite& write);
    // The lines a write puts into spend, without ids: a new record's only when
    // it has a history and an expense total above 0, an existing record's
    // when its lines are brought in line.
    static TSpendRecordArray linesWritten(const SalesWrite& write);
    bool isStored(const SentWrite& written);
    void awaitCutSession();
    int lastInsertId();
    void run(const QString& sql);
    void reconnectOrRaise();
    // Sends the COMMIT; the file keeps the save while its outcome is unknown.
    void commit();

    store::Connection* m_connection;
    store::Query m_query;
    UnsettledSaveFile m_file;
    // The kept save is the one this showing's confirmation left.
    bool m_pendingHere = false;
    Settlement m_settlement = Settlement::None;
    // What the file held before the transaction in progress put its own
    // save there: still open, unless that transaction's COMMIT succeeds.
    std::optional<SentWrite> m_kept;
    std::optional<SentWrite> m_current;
    bool m_commitSent = false;
    int m_conflictRetries = 0;
    int m_reconnects = 0;
};

} // namespace entry

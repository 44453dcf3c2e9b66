// Three sales entry dialogs confirming at once, each on its own connection
// through SalesRecordWriter: all on one server, or each on its own node of a
// Galera cluster. Phase one saves new records, phase two edits a small pool
// of records that all three writers share, where the cluster's conflicts are.
// Afterwards the tables are read back through one plain connection and every
// record and expense line is checked against what the writers were told was
// saved. Exits non-zero on a failed save or on a record or line that is
// missing, doubled, wrong or under another record.
//
//   bench_save <database> <port1> [<port2> <port3>]

#include "entry/SalesRecordWriter.h"
#include "entry/SalesStatements.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <latch>
#include <memory>
#include <mysql.h>
#include <thread>
#include <vector>

namespace {

constexpr int writerCount = 3;
constexpr int newPerWriter = 200;
constexpr int editsPerWriter = 100;
constexpr int poolSize = 20;
constexpr int gridLines = 9; // the expense list's rows
const QDate firstDay{2024, 5, 1};

struct Line
{
    QString content; // "w2-r137-l1": the save that wrote it, and its line
    int amount = 0;
    int id = 0; // a stored line the edit kept; 0 for one it inserted
};

// One confirmation as the bench asked for it, and whether the writer said it
// was saved.
struct Save
{
    QString tag; // the record's SPEND_HIST: "w2-r137", "w1-e12", "pool-p3"
    int salesId = 0;
    entry::SalesValues values;
    QList<Line> lines;  // what the record holds after it
    QList<int> deleted; // stored lines the edit removed
    bool saved = false;
};

// Each writer keeps a save of unknown outcome in a file of its own, as each
// user of the program does; never in the user's own data folder.
QString unsettledPath(const QString& name)
{
    static const QTemporaryDir folder;
    return folder.filePath(QStringLiteral("unsettled-%1.json").arg(name));
}

struct Writer
{
    explicit Writer(int n) : number(n), saver(&connection, unsettledPath(QString::number(n))) {}
    int number;
    store::Connection connection;
    entry::SalesRecordWriter saver;
    QList<Save> saves;
    QStringList errors;
};

struct Tally
{
    int attempted = 0, saved = 0, failures = 0, retries = 0, reconnects = 0;
    double seconds = 0;
};

QString tagOf(const QString& content)
{
    return content.section(u'-', 0, 1);
}

void point(store::Connection& c, const QString& database, unsigned int port)
{
    c.setServer(QStringLiteral("127.0.0.1"));
    c.setPort(port);
    c.setUserName(QStringLiteral("root"));
    c.setPassword(QStringLiteral(TELU_TEST_ROOT_PASSWORD));
    c.setDatabase(database);
}

entry::SalesValues valuesFor(const QString& tag, int day, int card, int cash, int etc,
                             const QList<Line>& lines)
{
    int spend = 0;
    for (const Line& line : lines)
        spend += line.amount;
    entry::SalesValues v;
    v.workId = QStringLiteral("W01");
    v.saleDate = firstDay.addDays(day % 28);
    v.beginTime = QStringLiteral("0900");
    v.endTime = QStringLiteral("1800");
    v.memberId = QStringLiteral("bench");
    v.cardAmt = QString::number(card);
    v.cashAmt = QString::number(cash);
    v.etcAmt = QString::number(etc);
    v.saleAmt = QString::number(card + cash + etc);
    v.spendHist = tag;
    v.spendAmt = QString::number(spend);
    v.closingAmt = QString::number(card + cash + etc - spend);
    return v;
}

TSpendRecordArray toGrid(const QList<Line>& lines)
{
    TSpendRecordArray grid(1); // index 0 is never used
    for (const Line& line : lines)
        grid.append({line.id, line.content, line.amount, QString()});
    return grid;
}

// Hands one save to the writer as the dialog's OK does; a failure is the
// writer's to report, not the bench's to stop on.
void confirm(Writer& w, Save& save, const QList<Line>& shown)
{
    entry::SalesWrite write;
    write.salesId = save.salesId;
    write.values = save.values;
    write.today = QDate::currentDate();
    write.confirmed = toGrid(save.lines);
    write.shown = toGrid(shown);
    write.syncLines = save.salesId != 0;
    if (w.saver.write(write) == entry::SalesRecordWriter::Outcome::Missing)
        throw std::runtime_error("record reported missing");
    save.saved = true;
}

Save newRecord(int writer, int n)
{
    Save save;
    save.tag = QStringLiteral("w%1-r%2").arg(writer).arg(n);
    for (int l = 1; l <= 1 + n % 3; ++l)
        save.lines.append({save.tag + QStringLiteral("-l%1").arg(l), 100 * l + n});
    save.values = valuesFor(save.tag, n, writer * 100000 + n, 20000 + n, n % 7, save.lines);
    return save;
}

// The lines the expense list shows when the record is opened.
QList<Line> storedLines(store::Connection& c, int salesId)
{
    store::Query q(&c);
    q.setSql(entry::spendLoadSql(salesId));
    q.open();
    QList<Line> lines;
    for (; !q.eof() && lines.size() < gridLines; q.next())
        lines.append({q.asString(QStringLiteral("SPEND_CONTENT")),
                      q.asInteger(QStringLiteral("SPEND_AMT")), q.asInteger(QStringLiteral("ID"))});
    return lines;
}

void saveNew(Writer& w)
{
    for (int n = 1; n <= newPerWriter; ++n) {
        Save save = newRecord(w.number, n);
        try {
            confirm(w, save, {});
        } catch (const std::exception& e) {
            w.errors << QString::fromUtf8(e.what());
        }
        w.saves.append(save);
    }
}

// Opens a pool record, changes every amount, drops the oldest line once there
// are three and adds one: the edits of the dialog, made at full speed.
void editPool(Writer& w, const QList<int>& pool)
{
    QRandomGenerator random(quint32(w.number));
    for (int n = 1; n <= editsPerWriter; ++n) {
        Save save;
        save.tag = QStringLiteral("w%1-e%2").arg(w.number).arg(n);
        save.salesId = pool[int(random.bounded(quint32(pool.size())))];
        try {
            const QList<Line> shown = storedLines(w.connection, save.salesId);
            save.lines = shown;
            if (save.lines.size() >= 3)
                save.deleted.append(save.lines.takeFirst().id);
            for (Line& line : save.lines)
                line.amount = 100 * w.number + n;
            save.lines.append({save.tag + QStringLiteral("-l1"), 10 * n + w.number});
            save.values =
                valuesFor(save.tag, n, w.number * 100000 + n, 5000 + n, w.number, save.lines);
            confirm(w, save, shown);
        } catch (const std::exception& e) {
            w.errors << QString::fromUtf8(e.what());
        }
        w.saves.append(save);
    }
}

template <typename Work> Tally runPhase(std::vector<std::unique_ptr<Writer>>& writers, Work work)
{
    Tally t;
    std::vector<int> before;
    for (auto& w : writers) {
        before.push_back(int(w->saves.size()));
        t.retries -= w->saver.conflictRetries();
        t.reconnects -= w->saver.reconnects();
    }
    std::latch go(1);
    std::vector<std::thread> threads;
    for (auto& w : writers)
        threads.emplace_back([&go, &work, writer = w.get()] {
            go.wait();
            work(*writer);
        });
    QElapsedTimer timer;
    timer.start();
    go.count_down();
    for (std::thread& th : threads)
        th.join();
    t.seconds = double(timer.nsecsElapsed()) / 1e9;
    for (std::size_t i = 0; i < writers.size(); ++i) {
        const Writer& w = *writers[i];
        for (qsizetype s = before[i]; s < w.saves.size(); ++s) {
            ++t.attempted;
            t.saved += w.saves[s].saved ? 1 : 0;
        }
        t.retries += w.saver.conflictRetries();
        t.reconnects += w.saver.reconnects();
    }
    t.failures = t.attempted - t.saved;
    return t;
}

void print(const char* name, const Tally& t)
{
    std::printf("%-6s attempted %d saved %d failures %d conflict_retries %d reconnects %d "
                "wall_s %.3f saves_per_s %.1f\n",
                name, t.attempted, t.saved, t.failures, t.retries, t.reconnects, t.seconds,
                t.seconds > 0 ? t.saved / t.seconds : 0.0);
}

struct SalesRow
{
    int id = 0;
    QString tag;
    int card = 0, cash = 0, etc = 0, spend = 0;
};

struct SpendRow
{
    int id = 0, salesId = 0, amount = 0;
    QString content;
};

bool sameSummary(const SalesRow& row, const entry::SalesValues& v)
{
    return row.card == v.cardAmt.toInt() && row.cash == v.cashAmt.toInt() &&
           row.etc == v.etcAmt.toInt() && row.spend == v.spendAmt.toInt();
}

// Reads both tables back and compares them with what each writer was told.
// Returns the number of faults found.
int verify(store::Connection& c, const std::vector<std::unique_ptr<Writer>>& writers,
           const QHash<QString, int>& poolIds)
{
    store::Query q(&c);
    QHash<int, SalesRow> salesById;
    QMultiHash<QString, int> idsByTag;
    q.setSql(QStringLiteral("SELECT ID, SPEND_HIST, CARD_AMT, CASH_AMT, ETC_AMT, SPEND_AMT "
                            "FROM sales"));
    for (q.open(); !q.eof(); q.next()) {
        const SalesRow row{
            q.asInteger(QStringLiteral("ID")),       q.asString(QStringLiteral("SPEND_HIST")),
            q.asInteger(QStringLiteral("CARD_AMT")), q.asInteger(QStringLiteral("CASH_AMT")),
            q.asInteger(QStringLiteral("ETC_AMT")),  q.asInteger(QStringLiteral("SPEND_AMT"))};
        salesById.insert(row.id, row);
        idsByTag.insert(row.tag, row.id);
    }
    QList<SpendRow> spend;
    QHash<QString, int> contentCount;
    QHash<QString, int> amountOf;
    QMultiHash<int, int> linesOf; // sales id -> index into spend
    q.setSql(QStringLiteral("SELECT ID, SALES_ID, SPEND_CONTENT, SPEND_AMT FROM spend"));
    for (q.open(); !q.eof(); q.next()) {
        spend.append({q.asInteger(QStringLiteral("ID")), q.asInteger(QStringLiteral("SALES_ID")),
                      q.asInteger(QStringLiteral("SPEND_AMT")),
                      q.asString(QStringLiteral("SPEND_CONTENT"))});
        ++contentCount[spend.last().content];
        amountOf.insert(spend.last().content, spend.last().amount);
        linesOf.insert(spend.last().salesId, int(spend.size() - 1));
    }
    q.close();

    // Which record each tag's lines belong under.
    QHash<QString, const Save*> saveOf;
    QHash<QString, int> ownerOf = poolIds;
    for (const auto& w : writers)
        for (const Save& s : w->saves) {
            saveOf.insert(s.tag, &s);
            if (s.salesId != 0)
                ownerOf.insert(s.tag, s.salesId);
            else if (idsByTag.count(s.tag) == 1)
                ownerOf.insert(s.tag, idsByTag.value(s.tag));
        }

    int records = 0, missing = 0, doubled = 0, wrongValues = 0, afterFailure = 0;
    int missingLines = 0;
    for (const auto& w : writers)
        for (const Save& s : w->saves) {
            if (s.salesId != 0)
                continue;
            const qsizetype found = idsByTag.count(s.tag);
            if (!s.saved) {
                afterFailure += found > 0 ? 1 : 0;
                continue;
            }
            ++records;
            missing += found == 0 ? 1 : 0;
            doubled += found > 1 ? int(found - 1) : 0;
            if (found == 1 && !sameSummary(salesById.value(idsByTag.value(s.tag)), s.values))
                ++wrongValues;
            for (const Line& line : s.lines) {
                if (!contentCount.contains(line.content))
                    ++missingLines;
                else if (amountOf.value(line.content) != line.amount)
                    ++wrongValues;
            }
        }

    int misattributed = 0, duplicated = 0, failedLines = 0;
    for (const SpendRow& row : std::as_const(spend)) {
        const QString tag = tagOf(row.content);
        if (ownerOf.value(tag, -1) != row.salesId)
            ++misattributed;
        const Save* s = saveOf.value(tag);
        if (s && !s->saved)
            ++failedLines;
    }
    for (int n : std::as_const(contentCount))
        duplicated += n > 1 ? n - 1 : 0;

    // An edited record holds the summary of the edit that committed last, and
    // the lines as that edit left them. The dialog shows the lines of the
    // moment the record was opened: a line another writer added or deleted
    // between that moment and the save is kept or stays deleted. Those are
    // counted apart, they are how the dialog works, not a fault of the write.
    int edited = 0, summaryWrong = 0, linesAsLeft = 0, sumAgrees = 0, lineWrong = 0;
    int keptUnseen = 0, lostToDelete = 0;
    for (int id : poolIds) {
        const SalesRow row = salesById.value(id);
        const Save* s = saveOf.value(row.tag);
        if (row.tag.startsWith(QLatin1String("pool-")))
            continue;
        ++edited;
        if (!s || !s->saved || s->salesId != id || !sameSummary(row, s->values)) {
            ++summaryWrong;
            continue;
        }
        QHash<QString, SpendRow> stored;
        int sum = 0;
        for (int i : linesOf.values(id)) {
            stored.insert(spend[i].content, spend[i]);
            sum += spend[i].amount;
        }
        sumAgrees += sum == row.spend ? 1 : 0;
        bool asLeft = stored.size() == s->lines.size();
        for (const Line& line : s->lines) {
            const auto it = stored.constFind(line.content);
            if (it == stored.cend()) {
                asLeft = false;
                ++(line.id != 0 ? lostToDelete : lineWrong);
            } else if (it->amount != line.amount || (line.id != 0 && it->id != line.id)) {
                asLeft = false;
                ++lineWrong;
            }
            stored.remove(line.content);
        }
        for (const SpendRow& extra : std::as_const(stored))
            ++(s->deleted.contains(extra.id) ? lineWrong : keptUnseen);
        linesAsLeft += asLeft ? 1 : 0;
    }

    std::printf("check  new records %d: missing %d, doubled %d, wrong values %d, "
                "stored though failed %d\n",
                records, missing, doubled, wrongValues, afterFailure);
    std::printf("check  lines %lld: missing %d, misattributed %d, duplicated %d, "
                "stored though failed %d\n",
                qlonglong(spend.size()), missingLines, misattributed, duplicated, failedLines);
    std::printf("check  edited records %d: summary not the last edit's %d, lines as the last "
                "edit left them %d, line wrong %d, spend_amt = sum of lines %d\n",
                edited, summaryWrong, linesAsLeft, lineWrong, sumAgrees);
    std::printf("check  edits that raced another writer's: lines kept unseen %d, lines lost to "
                "a delete %d\n",
                keptUnseen, lostToDelete);
    return missing + doubled + wrongValues + afterFailure + missingLines + misattributed +
           duplicated + failedLines + summaryWrong + lineWrong;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: bench_save <database> <port1> [<port2> <port3>]\n");
        return 2;
    }
    // Not thread-safe on its own, and mysql_init would call it from the
    // writers' threads at once. Connector/C 3 needs no per-thread set-up.
    if (mysql_library_init(0, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "could not initialise the client library\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    unsigned int ports[writerCount];
    for (int k = 0; k < writerCount; ++k)
        ports[k] = QByteArray(argv[argc == 5 ? 2 + k : 2]).toUInt();

    int faults = 0;
    try {
        store::Connection plain;
        point(plain, database, ports[0]);
        store::Query q(&plain);
        q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM sales"));
        q.open();
        if (q.asInteger(QStringLiteral("N")) != 0) {
            std::fprintf(stderr, "bench_save needs an empty sales table in %s\n", argv[1]);
            return 2;
        }

        // The shared records, with two lines each, written before the writers start.
        entry::SalesRecordWriter seeder(&plain, unsettledPath(QStringLiteral("seed")));
        QHash<QString, int> poolIds;
        for (int p = 1; p <= poolSize; ++p) {
            Save save;
            save.tag = QStringLiteral("pool-p%1").arg(p);
            save.lines = {{save.tag + QStringLiteral("-l1"), 50},
                          {save.tag + QStringLiteral("-l2"), 60}};
            save.values = valuesFor(save.tag, p, 1000, 1000, 0, save.lines);
            entry::SalesWrite write{0, save.values, QDate::currentDate(), {}, toGrid(save.lines)};
            seeder.write(write);
            q.setSql(QStringLiteral("SELECT ID FROM sales WHERE SPEND_HIST = '%1'").arg(save.tag));
            q.open();
            poolIds.insert(save.tag, q.asInteger(QStringLiteral("ID")));
        }
        const QList<int> pool = poolIds.values();

        std::vector<std::unique_ptr<Writer>> writers;
        for (int k = 0; k < writerCount; ++k) {
            writers.push_back(std::make_unique<Writer>(k + 1));
            point(writers.back()->connection, database, ports[k]);
            writers.back()->connection.open();
        }

        std::printf("writers %d on %s, %d new records and %d edits of %d shared records each\n",
                    writerCount, argc == 5 ? "one node each" : "one server", newPerWriter,
                    editsPerWriter, poolSize);
        const Tally fresh = runPhase(writers, saveNew);
        const Tally edits = runPhase(writers, [&pool](Writer& w) { editPool(w, pool); });
        Tally total = fresh;
        total.attempted += edits.attempted;
        total.saved += edits.saved;
        total.failures += edits.failures;
        total.retries += edits.retries;
        total.reconnects += edits.reconnects;
        total.seconds += edits.seconds;
        print("new", fresh);
        print("edit", edits);
        print("total", total);
        int shown = 0;
        for (const auto& w : writers)
            for (const QString& e : std::as_const(w->errors))
                if (shown++ < 5)
                    std::printf("failure  writer %d: %s\n", w->number, qPrintable(e));

        faults = verify(plain, writers, poolIds) + total.failures;
    } catch (const std::exception& e) {
        // Set-up or the check itself failed: there is nothing to report.
        std::fprintf(stderr, "bench_save: %s\n", e.what());
        return 2;
    }
    std::printf("result %s\n", faults == 0 ? "ok" : "FAULTS");
    mysql_library_end();
    return faults == 0 ? 0 : 1;
}

/*
 * Tests how a month of daily closings is read and summed, mostly against a test database and
 * partly without one. monthSql builds the statement text and EXPLAIN checks how the server runs
 * it. loadMonth runs that statement through a store::Query and turns its rows into one
 * WorkplaceMonth per workplace, with a state for each day and totals for each workplace, each day
 * and the page; these are checked against sums the server computes itself. MonthBuilder,
 * recordChecks, dayState and overlapsNextDay are also driven directly with rows made in memory.
 * init rebuilds a fixture of January 2014, seen on the 20th, before every test, and some tests
 * insert further rows on top of it.
 */
#include "overview/CalendarModel.h"
#include "overview/MonthBuilder.h"
#include "overview/MonthLoader.h"
#include "overview/OverviewStatements.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "support/TestDb.h"

#include <QtTest>
#include <memory>

using namespace overview;

// Declared as metatypes so that QTest::addColumn and QFETCH can carry a BusinessKind and a whole
// ClosingRecord as data-table columns.
Q_DECLARE_METATYPE(overview::BusinessKind)
Q_DECLARE_METATYPE(overview::ClosingRecord)

namespace {

// The statement around its month and its conditions on the workplace id.
QString statement(const QString& before, const QString& first, const QString& last,
                  const QString& after, const QString& salesConditions,
                  const QString& workConditions)
{
    // The month's own first and last day. In the statement they gate the subquery that sums a
    // record's expense lines, so records read only from the days beside the month get a NULL
    // LINE_AMT and their expense lines are never looked up.
    const QString range = QStringLiteral("sales.SALE_DATE BETWEEN '%1' AND '%2'").arg(first, last);
    // From the day before the month to the day after it, so shifts running past midnight can be
    // compared with the neighbouring days. For January 2014 this is '20131231' to '20140201';
    // SALE_DAY is then 0 for December 31st and 32 for February 1st.
    const QString wide = QStringLiteral("sales.SALE_DATE BETWEEN '%1' AND '%2'").arg(before, after);
    // The first branch reads the records, with their workplace joined where there is one. The
    // UNION ALL branch adds one row per listed workplace with every record column NULL, so a
    // workplace with no record in the month still gets a row. Ordering by WORK_KEY, the weight of
    // the trimmed id, puts ids the server compares as equal next to each other.
    return QStringLiteral(
               "SELECT WEIGHT_STRING(RTRIM(COALESCE(sales.WORK_ID, ''))) AS WORK_KEY, "
               "COALESCE(work.ID, sales.WORK_ID, '') AS WORK_ID, work.WORK_NAME, "
               "work.ID IS NOT NULL AS LISTED, DATEDIFF(sales.SALE_DATE, '%1') + 1 AS SALE_DAY, "
               "sales.ID, TIME_TO_SEC(sales.BEGIN_TIME) AS BEGIN_SECOND, "
               "TIME_TO_SEC(sales.END_TIME) AS END_SECOND, sales.SALE_AMT, "
               "sales.CARD_AMT, sales.CASH_AMT, sales.ETC_AMT, sales.SPEND_AMT, CASE WHEN ")
               .arg(first) +
           range +
           QStringLiteral(" THEN (SELECT SUM(spend.SPEND_AMT) FROM spend WHERE spend.SALES_ID = "
                          "sales.ID) END AS LINE_AMT, sales.CLOSING_AMT FROM sales LEFT OUTER "
                          "JOIN work ON work.ID = sales.WORK_ID WHERE ") +
           wide + salesConditions +
           QStringLiteral(" UNION ALL SELECT WEIGHT_STRING(RTRIM(COALESCE(work.ID, ''))), "
                          "work.ID, work.WORK_NAME, 1, NULL, NULL, NULL, NULL, "
                          "NULL, NULL, NULL, NULL, NULL, NULL, NULL FROM work WHERE 1=1") +
           workConditions + QStringLiteral(" ORDER BY WORK_KEY, SALE_DAY, BEGIN_SECOND, ID;");
}

// Seconds since midnight.
constexpr int at(int hours, int minutes, int seconds = 0)
{
    // For example at(9, 0) is 32400 and at(24, 0) is 86400, the end of a day that ends at
    // midnight.
    return (hours * 60 + minutes) * 60 + seconds;
}

// A record with only its times set, for the overlap tests, which read nothing else.
ClosingRecord shift(int begin, int end)
{
    ClosingRecord r;
    r.beginSecond = begin;
    r.endSecond = end;
    return r;
}

// A record with only its amounts set; the argument order (sale, card, cash, coupon, spend,
// lineSum, closing) must be kept in the data rows below.
ClosingRecord amounts(qint64 sale, qint64 card, qint64 cash, qint64 coupon, qint64 spend,
                      qint64 lineSum, qint64 closing)
{
    ClosingRecord r;
    r.sale = sale;
    r.card = card;
    r.cash = cash;
    r.coupon = coupon;
    r.spend = spend;
    r.lineSum = lineSum;
    r.closing = closing;
    return r;
}

// The key is the upper-cased id as UTF-8 bytes, so ids that differ only in case group together in
// the MonthBuilder tests. hasRecord marks the row as carrying a record; the bare `listed` row in
// todayBoundary does not set it.
MonthRow recordRow(const QString& workId, int day, const ClosingRecord& record)
{
    MonthRow row;
    row.workKey = workId.toUpper().toUtf8();
    row.workId = workId;
    row.hasRecord = true;
    row.day = day;
    row.record = record;
    return row;
}

// The month of the fixture: January 2014 seen on the 20th.
const QDate month(2014, 1, 1);
// With today on the 20th, days 1 to 19 are past and can be missing, while the fixture's record on
// the 25th lies after today.
const QDate today(2014, 1, 20);

// The conditions that pick each page's records, written out for the server's
// own sums.
QString kindWhere(BusinessKind kind)
{
    // Each case mirrors the kind's condition in plain SQL. RentPc is every id outside the four
    // prefixes, NULL included; AND binds tighter than OR, so the NOT LIKEs form a single group.
    // Any other kind uses kindCode's text as a prefix.
    switch (kind) {
    case BusinessKind::All:
        return QStringLiteral("1=1");
    case BusinessKind::RentPc:
        return QStringLiteral("(WORK_ID IS NULL OR WORK_ID NOT LIKE 'PC%' AND WORK_ID NOT LIKE "
                              "'MU%' AND WORK_ID NOT LIKE 'CO%' AND WORK_ID NOT LIKE 'MA%')");
    default:
        return QStringLiteral("WORK_ID LIKE '%1%'").arg(kindCode(kind));
    }
}

// A text as the mariadb client reads it (backslash escapes on).
QString clientQuoted(QString text)
{
    // Backslashes are doubled for the client's escape handling and quotes are doubled for SQL, so
    // for example R\B becomes 'R\\B' and R'A becomes 'R''A'.
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("'") + text + QStringLiteral("'");
}

// The ids in the overview's own order, so each comparison also checks how the workplaces are
// ordered.
QStringList ids(const MonthOverview& overview)
{
    QStringList out;
    for (const WorkplaceMonth& w : overview.workplaces)
        out << w.id;
    return out;
}

// Returns a pointer into `overview`, valid only while it lives, or null if no id matches. The
// comparison is exact and case-sensitive, and a null QString matches the empty id, which is how
// the row without a workplace is found.
const WorkplaceMonth* workplace(const MonthOverview& overview, const QString& id)
{
    for (const WorkplaceMonth& w : overview.workplaces)
        if (w.id == id)
            return &w;
    return nullptr;
}

} // namespace

// The shared connection is configured once in initTestCase, and again after failureIsRaised has
// replaced it for a while.
class TestOverviewData : public QObject
{
    Q_OBJECT

    store::Connection connection;

    // Each call opens a new Query on the shared connection, always for the fixture's month and
    // today.
    MonthOverview load(BusinessKind kind, const QString& filter = {})
    {
        store::Query query(&connection);
        return loadMonth(query, kind, month, filter, today);
    }

private slots:
    // The connection is configured only after the test database is set up, and a failed setup
    // stops the whole run with the server's message.
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_overview_data"), &error), qPrintable(error));
        connection.configureFromSettings();
    }

    // QtTest calls this before every test, so rows inserted by one test never reach the next.
    // Spend lines: record 1 has 50 + 30 = 80, matching its expenses; record 13 has 40 and a NULL
    // line against expenses of 50; record 14 has none against 30. Records 18 and 19 lie beside the
    // month, so their lines must not count.
    void init()
    {
        // January 2014, seen on the 20th. PC01 has a day of every kind; PC02
        // only a record of February; ZZ99 is gone from `work`; one record names
        // no workplace; 'pc01' is PC01 typed in lower case.
        testdb::exec(QStringLiteral(
            "DELETE FROM spend; DELETE FROM sales; DELETE FROM work;"
            "INSERT INTO work VALUES ('PC01', '강남 PC방'), ('PC02', '신촌 PC방'),"
            " ('MU01', '홍대 멀티방'), ('CO01', '역삼 커피숍'), ('MA01', '분당 마트'),"
            " ('RT01', '렌탈'), ('R''A', 'quote'), ('R\\\\B', 'backslash'), ('R%C', 'percent');"
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, SALE_AMT, CARD_AMT,"
            " CASH_AMT, ETC_AMT, SPEND_AMT, CLOSING_AMT) VALUES"
            " (1, 'PC01', '2014-01-02', '09:00', '18:00', 300, 200, 100, 0, 80, 220),"
            // Three shifts that follow one another, the last past midnight.
            " (2, 'PC01', '2014-01-03', '06:00', '14:00', 10, 10, 0, 0, 0, 10),"
            " (3, 'PC01', '2014-01-03', '14:00', '22:00', 20, 0, 20, 0, 0, 20),"
            " (4, 'PC01', '2014-01-03', '22:00', '06:00', 30, 15, 15, 0, 0, 30),"
            " (5, 'PC01', '2014-01-04', '17:00', '23:00', 1, 1, 0, 0, 0, 1),"
            " (6, 'PC01', '2014-01-04', '09:00', '18:00', 2, 2, 0, 0, 0, 2),"
            " (7, 'PC01', '2014-01-05', '09:00', '18:00', 3, 3, 0, 0, 0, 3),"
            " (8, 'PC01', '2014-01-05', '09:00', '18:00', 4, 4, 0, 0, 0, 4),"
            " (9, 'PC01', '2014-01-06', '22:00', '06:00', 5, 5, 0, 0, 0, 5),"
            " (10, 'PC01', '2014-01-06', '23:00', '01:00', 6, 6, 0, 0, 0, 6),"
            // The coupon takes no part in the daily sales.
            " (11, 'PC01', '2014-01-07', '09:00', '18:00', 100, 50, 40, 10, 0, 100),"
            " (12, 'PC01', '2014-01-08', '09:00', '18:00', 100, 60, 40, 0, 0, 99),"
            " (13, 'PC01', '2014-01-09', '09:00', '18:00', 100, 60, 40, 0, 50, 50),"
            " (14, 'PC01', '2014-01-10', '09:00', '18:00', 100, 60, 40, 0, 30, 70),"
            " (15, 'PC01', '2014-01-11', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
            " (16, 'pc01', '2014-01-12', '10:00', '12:00', 7, 7, 0, 0, 0, 7),"
            " (17, 'PC01', '2014-01-25', '09:00', '18:00', 8, 8, 0, 0, 0, 8),"
            " (18, 'PC01', '2013-12-31', '09:00', '18:00', 9, 9, 0, 0, 0, 9),"
            " (19, 'PC02', '2014-02-01', '09:00', '18:00', 9, 9, 0, 0, 0, 9),"
            " (20, 'MU01', '2014-01-02', '09:00', '18:00', 500, 300, 200, 50, 0, 500),"
            " (21, 'RT01', '2014-01-03', '09:00', '18:00', 40, 40, 0, 0, 0, 40),"
            " (22, 'ZZ99', '2014-01-04', '09:00', '18:00', 60, 60, 0, 0, 0, 60),"
            " (23, NULL, '2014-01-13', '09:00', '18:00', 70, 70, 0, 0, 0, 70),"
            " (24, 'R\\\\B', '2014-01-05', '09:00', '18:00', 80, 80, 0, 0, 0, 80),"
            " (25, 'CO01', '2014-01-31', '09:00', '18:00', 90, 90, 0, 0, 0, 90);"
            "INSERT INTO spend (SALES_ID, SPEND_AMT) VALUES (1, 50), (1, 30), (13, 40), (13, NULL),"
            " (18, 5), (19, 5);"));
    }

    // Any date in a month gives that month's statement. A leap February ends on the 29th with its
    // neighbours January 31st and March 1st, and December's neighbours cross into the next year.
    // The filter becomes a second LIKE on both branches, with its quote and backslash doubled and
    // a '%' appended. The filter's own '%' is left as it is, so "a'b\c%" yields 'a''b\\c%%'.
    void statementText_data()
    {
        QTest::addColumn<BusinessKind>("kind");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all, no filter")
            << BusinessKind::All << QDate(2014, 1, 17) << ""
            << statement("20131231", "20140101", "20140131", "20140201", "", "");
        QTest::newRow("type code, leap February")
            << BusinessKind::PcRoom << QDate(2016, 2, 1) << ""
            << statement("20160131", "20160201", "20160229", "20160301",
                         " AND sales.WORK_ID like 'PC%'", " AND work.ID like 'PC%'");
        QTest::newRow("type code and workplace, December")
            << BusinessKind::Mart << QDate(2014, 12, 31) << "MA0"
            << statement("20141130", "20141201", "20141231", "20150101",
                         " AND sales.WORK_ID like 'MA%' AND sales.WORK_ID like 'MA0%'",
                         " AND work.ID like 'MA%' AND work.ID like 'MA0%'");
        QTest::newRow("none of the codes")
            << BusinessKind::RentPc << QDate(2014, 1, 1) << ""
            << statement("20131231", "20140101", "20140131", "20140201",
                         " AND (sales.WORK_ID IS NULL OR NOT (sales.WORK_ID like 'PC%' OR "
                         "sales.WORK_ID like 'MU%' OR sales.WORK_ID like 'CO%' OR sales.WORK_ID "
                         "like 'MA%'))",
                         " AND (work.ID IS NULL OR NOT (work.ID like 'PC%' OR work.ID like 'MU%' "
                         "OR work.ID like 'CO%' OR work.ID like 'MA%'))");
        QTest::newRow("quote, backslash and percent")
            << BusinessKind::All << QDate(2014, 1, 31) << "a'b\\c%"
            << statement("20131231", "20140101", "20140131", "20140201",
                         " AND sales.WORK_ID like 'a''b\\\\c%%'",
                         " AND work.ID like 'a''b\\\\c%%'");
    }

    // The comparison is of the exact text, so any change of spacing or order in monthSql fails
    // here.
    void statementText()
    {
        QFETCH(BusinessKind, kind);
        QFETCH(QDate, date);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(monthSql(kind, date, filter), expected);
    }

    // The month's range is read once, from the sale-date index, and the
    // records are never scanned whole, even where the month is a small part
    // of them; the expense lines are found by their record.
    void monthIsReadThroughTheSaleDateIndex()
    {
        // Twenty thousand records spread over about 3000 days and 50 ids, so the month is a small
        // part of the table. Each record gets one spend line, and ANALYZE gives the optimizer
        // statistics for the new rows.
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, SALE_AMT) SELECT 1000 + seq, "
            "CONCAT('PC', seq MOD 50), '2013-01-01' + INTERVAL (seq MOD 3000) DAY, seq FROM "
            "seq_1_to_20000;"
            "INSERT INTO spend (SALES_ID, SPEND_AMT) SELECT 1000 + seq, 1 FROM seq_1_to_20000;"
            "ANALYZE TABLE sales, spend, work;"));
        // Both an ordinary kind and RentPc, whose NOT LIKE conditions cannot narrow the read by
        // prefix, must read sales through the date index.
        store::Query query(&connection);
        for (BusinessKind kind : {BusinessKind::All, BusinessKind::RentPc}) {
            // The "P" filter adds its LIKE conditions, so the plan under test includes the
            // workplace filter.
            query.setSql(QStringLiteral("EXPLAIN ") + monthSql(kind, month, QStringLiteral("P")));
            query.open();
            int ranges = 0;
            for (; !query.eof(); query.next()) {
                const QString table = query.asString(QStringLiteral("table"));
                const QString type = query.asString(QStringLiteral("type"));
                const QString key = query.asString(QStringLiteral("key"));
                // Expense lines must be found by a ref lookup on spend_sales_id, never by scanning
                // spend.
                if (table == QLatin1String("spend")) {
                    QCOMPARE(type, QStringLiteral("ref"));
                    QCOMPARE(key, QStringLiteral("spend_sales_id"));
                }
                if (table != QLatin1String("sales"))
                    continue;
                // On sales only a range or an eq_ref access is allowed; eq_ref reads one row per
                // lookup, so the range is the only read that covers many rows.
                QVERIFY2(type == QLatin1String("range") || type == QLatin1String("eq_ref"),
                         qPrintable(type));
                if (type == QLatin1String("range")) {
                    QCOMPARE(key, QStringLiteral("sales_sale_date"));
                    ++ranges;
                }
            }
            // Exactly one range on the date index per statement: the month with its neighbours is
            // read in a single pass.
            QCOMPARE(ranges, 1);
        }
    }

    // Ids are listed in the order the day holds them: by begin time, then by id. So day 4 lists 6
    // (09:00) before 5 (17:00), and day 5, whose times are equal, lists 7 before 8. Day 3's three
    // shifts meet end to begin, the last running to 06:00, without overlapping. Day 25 lies after
    // today and is still Closed because it has a record, while PC02's February record leaves its
    // 1st missing.
    void dayStates_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("day");
        QTest::addColumn<unsigned>("state");
        QTest::addColumn<QList<qint64>>("records");
        QTest::newRow("closed") << "PC01" << 2 << unsigned(Closed) << QList<qint64>{1};
        QTest::newRow("shifts in a row, past midnight")
            << "PC01" << 3 << unsigned(Closed) << QList<qint64>{2, 3, 4};
        QTest::newRow("overlap") << "PC01" << 4 << unsigned(Closed | Overlapping)
                                 << QList<qint64>{6, 5};
        QTest::newRow("same times")
            << "PC01" << 5 << unsigned(Closed | Overlapping) << QList<qint64>{7, 8};
        QTest::newRow("overlap past midnight")
            << "PC01" << 6 << unsigned(Closed | Overlapping) << QList<qint64>{9, 10};
        QTest::newRow("sales off")
            << "PC01" << 7 << unsigned(Closed | SalesOff) << QList<qint64>{11};
        QTest::newRow("closing off")
            << "PC01" << 8 << unsigned(Closed | ClosingOff) << QList<qint64>{12};
        QTest::newRow("lines off")
            << "PC01" << 9 << unsigned(Closed | SpendOff) << QList<qint64>{13};
        QTest::newRow("expenses without lines")
            << "PC01" << 10 << unsigned(Closed | SpendOff) << QList<qint64>{14};
        QTest::newRow("NULL amounts and times")
            << "PC01" << 11 << unsigned(Closed) << QList<qint64>{15};
        QTest::newRow("id in lower case") << "PC01" << 12 << unsigned(Closed) << QList<qint64>{16};
        QTest::newRow("missing") << "PC01" << 19 << unsigned(Missing) << QList<qint64>{};
        QTest::newRow("today") << "PC01" << 20 << unsigned(NoState) << QList<qint64>{};
        QTest::newRow("after today") << "PC01" << 25 << unsigned(Closed) << QList<qint64>{17};
        QTest::newRow("other month only") << "PC02" << 1 << unsigned(Missing) << QList<qint64>{};
        QTest::newRow("coupon") << "MU01" << 2 << unsigned(Closed) << QList<qint64>{20};
        QTest::newRow("gone workplace") << "ZZ99" << 4 << unsigned(Closed) << QList<qint64>{22};
        QTest::newRow("no workplace") << "" << 13 << unsigned(Closed) << QList<qint64>{23};
    }

    // January has 31 days, and `day` counts from 1 while the list counts from 0.
    void dayStates()
    {
        QFETCH(QString, work);
        QFETCH(int, day);
        QFETCH(unsigned, state);
        QFETCH(QList<qint64>, records);
        const MonthOverview overview = load(BusinessKind::All);
        const WorkplaceMonth* w = workplace(overview, work);
        QVERIFY(w);
        QCOMPARE(w->days.size(), 31);
        const DayClosing& d = w->days.at(day - 1);
        QCOMPARE(d.state, state);
        QList<qint64> read;
        for (const ClosingRecord& r : d.records)
            read << r.id;
        QCOMPARE(read, records);
    }

    // What the calendar shows of the fixture's days, read through the server.
    void calendarMarksTheDays_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("mark");
        QTest::newRow("closed") << "PC01" << 2 << "○";
        QTest::newRow("overlap") << "PC01" << 4 << "※";
        QTest::newRow("sales off") << "PC01" << 7 << "≠";
        QTest::newRow("lines off") << "PC01" << 9 << "≠";
        QTest::newRow("missing") << "PC01" << 19 << "×";
        QTest::newRow("today") << "PC01" << 20 << "";
        QTest::newRow("no record all month") << "PC02" << 1 << "×";
        QTest::newRow("gone workplace") << "ZZ99" << 4 << "○";
    }

    // Finds the workplace's row by the id in column 0, then reads the day's cell at firstDayColumn
    // plus the day less one; the test fails if no row has that id.
    void calendarMarksTheDays()
    {
        QFETCH(QString, work);
        QFETCH(int, day);
        QFETCH(QString, mark);
        // A fresh model per data row, filled from a full load of every kind.
        CalendarModel calendar;
        calendar.setOverview(load(BusinessKind::All));
        int row = 0;
        while (row < calendar.countRow() &&
               calendar.data(calendar.index(row, 0), CalendarModel::WorkIdRole).toString() != work)
            ++row;
        QVERIFY(row < calendar.countRow());
        const QModelIndex cell = calendar.index(row, calendar.firstDayColumn() + day - 1);
        QCOMPARE(calendar.data(cell).toString(), mark);
    }

    // The ids come in the order of the server's WORK_KEY, with the empty id of the records without
    // a workplace first. PC01's 12 closed days are the 2nd to the 12th and the 25th; its 8 missing
    // days are the 1st and the 13th to the 19th. Its overlapping days are the 4th, 5th and 6th,
    // and its inconsistent days the 7th to the 10th.
    void workplacesAndRecords()
    {
        const MonthOverview overview = load(BusinessKind::All);
        QCOMPARE(overview.month, month);
        QCOMPARE(overview.today, today);
        QCOMPARE(ids(overview), (QStringList{"", "CO01", "MA01", "MU01", "PC01", "PC02", "R%C",
                                             "R'A", "RT01", "R\\B", "ZZ99"}));
        const WorkplaceMonth* pc = workplace(overview, QStringLiteral("PC01"));
        QCOMPARE(pc->name, QStringLiteral("강남 PC방"));
        QVERIFY(pc->listed);
        QVERIFY(!workplace(overview, QStringLiteral("ZZ99"))->listed);
        QVERIFY(workplace(overview, QStringLiteral("ZZ99"))->name.isEmpty());
        QVERIFY(!workplace(overview, QString())->listed);
        QVERIFY(workplace(overview, QStringLiteral("MA01"))->listed);
        // The 2nd of January, record 1, whose lines sum to its expenses of 80.
        const ClosingRecord first = pc->days.at(1).records.at(0);
        QCOMPARE(first.beginSecond, at(9, 0));
        QCOMPARE(first.endSecond, at(18, 0));
        QCOMPARE(first.sale, 300);
        QCOMPARE(first.card, 200);
        QCOMPARE(first.cash, 100);
        QCOMPARE(first.spend, 80);
        QCOMPARE(first.lineSum, 80);
        QCOMPARE(first.closing, 220);
        // The 3rd's last shift, record 4: an end before its begin is kept as read, meaning it runs
        // past midnight.
        const ClosingRecord night = pc->days.at(2).records.at(2);
        QCOMPARE(night.beginSecond, at(22, 0));
        QCOMPARE(night.endSecond, at(6, 0));
        // A NULL line counts nothing, NULL amounts and times count 0.
        QCOMPARE(pc->days.at(8).records.at(0).lineSum, 40);
        // The 11th, record 15, whose times and amounts are all NULL.
        const ClosingRecord empty = pc->days.at(10).records.at(0);
        QCOMPARE(empty.sale + empty.card + empty.cash + empty.coupon + empty.spend + empty.closing,
                 0);
        QCOMPARE(empty.beginSecond + empty.endSecond, 0);
        // PC01 closed 12 days; 8 of the 19 past days are missing.
        QCOMPARE(pc->totals.closedDays, 12);
        QCOMPARE(pc->totals.missingDays, 8);
        QCOMPARE(pc->totals.overlappingDays, 3);
        QCOMPARE(pc->totals.inconsistentDays, 4);
        QCOMPARE(workplace(overview, QStringLiteral("PC02"))->totals.missingDays, 19);
        QCOMPARE(overview.dayTotals.size(), 31);
        QCOMPARE(overview.dayTotals.at(2).closedDays, 2); // PC01 and RT01 on the 3rd
        // Eleven workplaces less the two closed ones leave nine missing on the 3rd, while the 21st
        // lies after today and counts none.
        QCOMPARE(overview.dayTotals.at(2).missingDays, 9);
        QCOMPARE(overview.dayTotals.at(20).missingDays, 0);
        QCOMPARE(overview.total.overlappingDays, 3);
    }

    // Every page's sums, a workplace's and a day's agree with the server's.
    void totalsAgreeWithTheServer_data()
    {
        QTest::addColumn<BusinessKind>("kind");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all") << BusinessKind::All
                             << QStringList{"",    "CO01", "MA01", "MU01", "PC01", "PC02",
                                            "R%C", "R'A",  "RT01", "R\\B", "ZZ99"};
        QTest::newRow("PC") << BusinessKind::PcRoom << QStringList{"PC01", "PC02"};
        QTest::newRow("MU") << BusinessKind::Multiroom << QStringList{"MU01"};
        QTest::newRow("CO") << BusinessKind::CoffeeShop << QStringList{"CO01"};
        QTest::newRow("MA") << BusinessKind::Mart << QStringList{"MA01"};
        QTest::newRow("none of the codes")
            << BusinessKind::RentPc << QStringList{"", "R%C", "R'A", "RT01", "R\\B", "ZZ99"};
    }

    // Compares eight figures for the page, for each workplace and for each day. The record count
    // is compared with COUNT(*), and the closed days with the count of distinct workplace and date
    // pairs, since a closed day is one workplace's day with at least one record.
    void totalsAgreeWithTheServer()
    {
        QFETCH(BusinessKind, kind);
        QFETCH(QStringList, ids);
        const MonthOverview overview = load(kind);
        QCOMPARE(::ids(overview), ids);
        // Only the month itself is summed, so the records beside it (ids 18 and 19) must add
        // nothing to the overview's totals.
        const QString where = QStringLiteral(" FROM sales WHERE SALE_DATE BETWEEN '2014-01-01' AND "
                                             "'2014-01-31' AND ") +
                              kindWhere(kind);
        // The figures in the same order as the server's CONCAT_WS list below, so the two lists
        // compare element by element.
        const auto sums = [&](const Totals& t) {
            return QStringList{QString::number(t.sale),    QString::number(t.card),
                               QString::number(t.cash),    QString::number(t.coupon),
                               QString::number(t.spend),   QString::number(t.closing),
                               QString::number(t.records), QString::number(t.closedDays)};
        };
        // COALESCE turns the sums over an empty set into 0, matching a workplace or day without
        // records. IFNULL merges NULL ids with '', and the server's `=` matches ids the way
        // loadMonth groups them, so 'pc01' counts under PC01.
        const auto server = [&](const QString& more) {
            return testdb::value(
                       QStringLiteral("SELECT CONCAT_WS(',', COALESCE(SUM(SALE_AMT), 0), "
                                      "COALESCE(SUM(CARD_AMT), 0), COALESCE(SUM(CASH_AMT), 0), "
                                      "COALESCE(SUM(ETC_AMT), 0), COALESCE(SUM(SPEND_AMT), 0), "
                                      "COALESCE(SUM(CLOSING_AMT), 0), COUNT(*), "
                                      "COUNT(DISTINCT IFNULL(WORK_ID, ''), SALE_DATE))") +
                       where + more)
                .split(u',');
        };
        QCOMPARE(sums(overview.total), server(QString()));
        for (const WorkplaceMonth& w : overview.workplaces)
            QCOMPARE(sums(w.totals),
                     server(QStringLiteral(" AND IFNULL(WORK_ID, '') = ") + clientQuoted(w.id)));
        for (int d = 0; d < overview.dayCount(); ++d)
            QCOMPARE(sums(overview.dayTotals.at(d)),
                     server(QStringLiteral(" AND SALE_DATE = '%1'")
                                .arg(month.addDays(d).toString(Qt::ISODate))));
        // A missing day is one of the 19 days before today without a record, counted over every
        // shown workplace.
        int missing = 0;
        for (const WorkplaceMonth& w : overview.workplaces)
            for (int d = 0; d < 19; ++d)
                missing += w.days.at(d).records.isEmpty() ? 1 : 0;
        QCOMPARE(overview.total.missingDays, missing);
    }

    // The filter is a prefix matched in either case, and '%' stays a wildcard, so "R%" finds every
    // id beginning with R. Quotes and backslashes match literally. A filter combines with the
    // kind, and a kind whose ids none match shows no workplace at all, listed or not.
    void workplaceFilter_data()
    {
        QTest::addColumn<BusinessKind>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("prefix") << BusinessKind::All << "PC0" << QStringList{"PC01", "PC02"};
        QTest::newRow("either case") << BusinessKind::All << "pc01" << QStringList{"PC01"};
        QTest::newRow("quote") << BusinessKind::All << "R'" << QStringList{"R'A"};
        QTest::newRow("backslash") << BusinessKind::All << "R\\" << QStringList{"R\\B"};
        QTest::newRow("percent is a wildcard")
            << BusinessKind::All << "R%" << QStringList{"R%C", "R'A", "RT01", "R\\B"};
        QTest::newRow("with the type") << BusinessKind::RentPc << "R\\" << QStringList{"R\\B"};
        QTest::newRow("other type") << BusinessKind::Mart << "PC" << QStringList{};
        QTest::newRow("quote and backslash, nothing")
            << BusinessKind::All << "P'C\\" << QStringList{};
    }

    // Only the matching ids are shown, and for "R\" the totals hold only record 24's sale of 80.
    void workplaceFilter()
    {
        QFETCH(BusinessKind, kind);
        QFETCH(QString, filter);
        QFETCH(QStringList, ids);
        const MonthOverview overview = load(kind, filter);
        QCOMPARE(::ids(overview), ids);
        if (filter == QLatin1String("R\\"))
            QCOMPARE(overview.total.sale, 80);
    }

    // loadMonth must throw store::Failure on a connection configured while `away` lives. `away` is
    // destroyed before the shared connection is configured again, so the tests that follow run as
    // before.
    void failureIsRaised()
    {
        auto away = std::make_unique<testdb::ServerAway>();
        store::Connection lost;
        lost.configureFromSettings();
        store::Query query(&lost);
        QVERIFY_THROWS_EXCEPTION(store::Failure,
                                 loadMonth(query, BusinessKind::All, month, QString(), today));
        away.reset();
        connection.configureFromSettings();
    }

    // A record agrees when sale equals card plus cash (the coupon left out), closing equals sale
    // less expenses, and expenses equal the line sum. In "all three", 1 is not 2 + 3, 6 is not 1 -
    // 4, and 4 is not 5, so each check fails. With expenses of -80, 300 - (-80) = 380 agrees.
    void recordChecks_data()
    {
        QTest::addColumn<ClosingRecord>("record");
        QTest::addColumn<unsigned>("checks");
        QTest::newRow("agrees") << amounts(300, 200, 100, 7, 80, 80, 220) << unsigned(NoState);
        QTest::newRow("all zero") << amounts(0, 0, 0, 0, 0, 0, 0) << unsigned(NoState);
        QTest::newRow("coupon in the sales")
            << amounts(307, 200, 100, 7, 80, 80, 227) << unsigned(SalesOff);
        QTest::newRow("closing") << amounts(300, 200, 100, 0, 80, 80, 300) << unsigned(ClosingOff);
        QTest::newRow("lines") << amounts(300, 200, 100, 0, 80, 0, 220) << unsigned(SpendOff);
        QTest::newRow("negative expenses")
            << amounts(300, 200, 100, 0, -80, -80, 380) << unsigned(NoState);
        QTest::newRow("all three")
            << amounts(1, 2, 3, 0, 4, 5, 6) << unsigned(SalesOff | ClosingOff | SpendOff);
    }

    // Qualified because the slot has the same name as the function under test.
    void recordChecks()
    {
        QFETCH(ClosingRecord, record);
        QFETCH(unsigned, checks);
        QCOMPARE(overview::recordChecks(record), checks);
    }

    // Shifts as pairs of begin and end minutes.
    void overlaps_data()
    {
        // An end before the begin runs past midnight, an end equal to the begin runs a whole day,
        // and a shift ending where another begins does not overlap it. So 0 to 0 is a whole day,
        // which overlaps any shift. The part of a night shift after midnight is not compared with
        // the same day's early shifts: 22:00 to 06:00 and 00:00 to 06:00 stay apart. Overlaps are
        // found between any two shifts, not only neighbours, and whatever order the shifts come
        // in.
        QTest::addColumn<QList<int>>("shifts");
        QTest::addColumn<bool>("overlap");
        QTest::newRow("one shift") << QList<int>{540, 1080} << false;
        QTest::newRow("end meets begin") << QList<int>{540, 1080, 1080, 1380} << false;
        QTest::newRow("one minute over") << QList<int>{540, 1081, 1080, 1380} << true;
        QTest::newRow("inside another") << QList<int>{540, 1080, 600, 660} << true;
        QTest::newRow("same times") << QList<int>{540, 1080, 540, 1080} << true;
        QTest::newRow("night after the evening") << QList<int>{840, 1320, 1320, 360} << false;
        QTest::newRow("two nights") << QList<int>{1320, 360, 1380, 60} << true;
        QTest::newRow("night and the early morning") << QList<int>{1320, 360, 0, 360} << false;
        QTest::newRow("until 24:00, then from midnight") << QList<int>{1320, 1440, 0, 60} << false;
        QTest::newRow("begin equals end runs a whole day")
            << QList<int>{540, 540, 1000, 1100} << true;
        QTest::newRow("whole day, just before it") << QList<int>{540, 540, 480, 540} << false;
        QTest::newRow("no times and a shift") << QList<int>{0, 0, 540, 1080} << true;
        QTest::newRow("first and last of three") << QList<int>{0, 1000, 100, 200, 300, 400} << true;
        QTest::newRow("three in a row, unordered")
            << QList<int>{840, 1320, 360, 840, 1320, 360} << false;
    }

    // Minutes are turned into seconds. Every list here is non-empty, so apart from Overlapping the
    // state must be exactly Closed.
    void overlaps()
    {
        QFETCH(QList<int>, shifts);
        QFETCH(bool, overlap);
        QList<ClosingRecord> records;
        for (int i = 0; i + 1 < shifts.size(); i += 2)
            records << shift(shifts.at(i) * 60, shifts.at(i + 1) * 60);
        const unsigned state = dayState(records, true);
        QCOMPARE(state & ~unsigned(Overlapping), unsigned(Closed));
        QCOMPARE(bool(state & Overlapping), overlap);
    }

    // Days before `today` without a record are missing; today and later are
    // not yet due.
    void todayBoundary_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("past"); // days of the month before today
        QTest::newRow("before the month") << QDate(2013, 12, 31) << 0;
        QTest::newRow("the 1st") << QDate(2014, 1, 1) << 0;
        QTest::newRow("the 2nd") << QDate(2014, 1, 2) << 1;
        QTest::newRow("the last day") << QDate(2014, 1, 31) << 30;
        QTest::newRow("the next month") << QDate(2014, 2, 1) << 31;
    }

    // PC01 has no record, ZZ99 (gone from `work`) two overlapping ones on the 1st.
    void todayBoundary()
    {
        // Any date of the month may be given, since the overview's month comes out as the 1st.
        QFETCH(QDate, today);
        QFETCH(int, past);
        MonthBuilder builder(QDate(2014, 1, 15), today);
        // A listed workplace without a record, like the UNION branch's rows: it only makes the
        // workplace appear.
        MonthRow listed;
        listed.workKey = "PC01";
        listed.workId = QStringLiteral("PC01");
        listed.workName = QStringLiteral("강남");
        builder.add(listed);
        // Two records of ZZ99, gone from the list, both on day 1, which the test expects to be
        // closed and overlapping.
        MonthRow gone = recordRow(QStringLiteral("ZZ99"), 1, amounts(10, 4, 6, 1, 2, 2, 8));
        gone.listed = false;
        builder.add(gone);
        MonthRow more = recordRow(QStringLiteral("ZZ99"), 1, amounts(5, 5, 0, 0, 0, 0, 5));
        more.listed = false;
        builder.add(more);
        const MonthOverview overview = builder.finish();
        QCOMPARE(overview.month, QDate(2014, 1, 1));
        QCOMPARE(overview.today, today);
        QCOMPARE(ids(overview), (QStringList{"PC01", "ZZ99"}));
        const WorkplaceMonth& pc = overview.workplaces.at(0);
        const WorkplaceMonth& zz = overview.workplaces.at(1);
        QCOMPARE(pc.name, QStringLiteral("강남"));
        QVERIFY(pc.listed);
        QVERIFY(!zz.listed);
        // PC01 misses every past day. ZZ99 misses all of them but the 1st: with today on January
        // 2nd, PC01 misses 1 and ZZ99 none, and with February 1st they miss 31 and 30.
        QCOMPARE(pc.totals.missingDays, past);
        QCOMPARE(zz.totals.missingDays, qMax(past - 1, 0));
        QCOMPARE(overview.total.missingDays, past + qMax(past - 1, 0));
        for (int d = 0; d < 31; ++d) {
            const unsigned expected = d < past ? Missing : NoState;
            QCOMPARE(pc.days.at(d).state, expected);
            if (d > 0)
                QCOMPARE(zz.days.at(d).state, expected);
            // Each past day counts PC01 as missing, and every past day but the 1st counts ZZ99
            // too.
            QCOMPARE(overview.dayTotals.at(d).missingDays,
                     (d < past ? 1 : 0) + (d > 0 && d < past ? 1 : 0));
        }
        QCOMPARE(zz.days.at(0).state, unsigned(Closed | Overlapping));
        QCOMPARE(zz.totals.records, 2);
        // Sums of both records: sale 10 + 5 = 15 and closing 8 + 5 = 13.
        QCOMPARE(zz.totals.sale, 15);
        QCOMPARE(zz.totals.coupon, 1);
        QCOMPARE(zz.totals.closing, 13);
        QCOMPARE(zz.totals.closedDays, 1);
        QCOMPARE(zz.totals.overlappingDays, 1);
        QCOMPARE(overview.dayTotals.at(0).closedDays, 1);
        QCOMPARE(overview.dayTotals.at(0).sale, 15);
        QCOMPARE(overview.total.closedDays, 1);
        QCOMPARE(overview.total.sale, 15);
        QCOMPARE(overview.total.records, 2);
    }

    // A row that names no day of the month nor of the days beside it is
    // refused, not written elsewhere; those beside it count nothing.
    void dayOutsideTheMonthIsRefused()
    {
        // February 2014 has 28 days. Day 0 (January 31st) and day 29 (March 1st) are the days
        // beside the month and are taken but count nothing; day 28 counts. Days 30 and -1 throw
        // base::Failure.
        MonthBuilder builder(QDate(2014, 2, 1), QDate(2014, 3, 1));
        builder.add(recordRow(QStringLiteral("PC01"), 0, amounts(1, 1, 0, 0, 0, 0, 1)));
        builder.add(recordRow(QStringLiteral("PC01"), 28, amounts(1, 1, 0, 0, 0, 0, 1)));
        builder.add(recordRow(QStringLiteral("PC01"), 29, amounts(1, 1, 0, 0, 0, 0, 1)));
        QVERIFY_THROWS_EXCEPTION(
            base::Failure, builder.add(recordRow(QStringLiteral("PC01"), 30, ClosingRecord())));
        QVERIFY_THROWS_EXCEPTION(
            base::Failure, builder.add(recordRow(QStringLiteral("PC01"), -1, ClosingRecord())));
        const MonthOverview overview = builder.finish();
        // Only the day-28 record counts: the refused rows were not stored anywhere, and the
        // neighbours add nothing.
        QCOMPARE(overview.total.records, 1);
        QCOMPARE(overview.total.sale, 1);
    }

    // Times with their seconds: a short shift is not a whole day.
    void overlapsWithSeconds_data()
    {
        // Given in seconds through at(); unlike overlaps_data, they are not scaled.
        QTest::addColumn<QList<int>>("shifts"); // seconds
        QTest::addColumn<bool>("overlap");
        QTest::newRow("thirty seconds, then an hour later")
            << QList<int>{at(10, 0), at(10, 0, 30), at(11, 0), at(12, 0)} << false;
        QTest::newRow("thirty seconds inside another")
            << QList<int>{at(10, 0), at(10, 0, 30), at(9, 0), at(18, 0)} << true;
        QTest::newRow("one second over")
            << QList<int>{at(9, 0), at(12, 0, 1), at(12, 0), at(13, 0)} << true;
        QTest::newRow("end meets begin to the second")
            << QList<int>{at(9, 0), at(12, 0, 1), at(12, 0, 1), at(13, 0)} << false;
        QTest::newRow("same second runs a whole day")
            << QList<int>{at(10, 0, 5), at(10, 0, 5), at(20, 0), at(21, 0)} << true;
    }

    void overlapsWithSeconds()
    {
        QFETCH(QList<int>, shifts);
        QFETCH(bool, overlap);
        QList<ClosingRecord> records;
        for (int i = 0; i + 1 < shifts.size(); i += 2)
            records << shift(shifts.at(i), shifts.at(i + 1));
        QCOMPARE(bool(dayState(records, true) & Overlapping), overlap);
    }

    // A day's shifts (pairs of begin and end) against the next day's.
    void overlapsNextDay_data()
    {
        // Each list holds pairs of times. A night shift's part after midnight is compared with the
        // next day's shifts, and a shift ending at 24:00 or not passing midnight reaches nothing.
        // A whole day from 10:00 runs to 10:00 the next day, so it meets 09:00 to 11:00. "No
        // times" (0 to 0) ends exactly at midnight and so misses the next day's 0 to 0. The next
        // day's 00:30 to 00:20 begins at 00:30, inside the 23:00 to 01:00 night. Of two nights,
        // the one ending at 07:00 reaches 06:00, though the one ending at 02:00 does not.
        QTest::addColumn<QList<int>>("day");
        QTest::addColumn<QList<int>>("next");
        QTest::addColumn<bool>("overlap");
        QTest::newRow("night into the early shift")
            << QList<int>{at(22, 0), at(6, 0)} << QList<int>{at(5, 0), at(9, 0)} << true;
        QTest::newRow("night, then the morning")
            << QList<int>{at(22, 0), at(6, 0)} << QList<int>{at(6, 0), at(14, 0)} << false;
        QTest::newRow("thirty seconds over")
            << QList<int>{at(22, 0), at(6, 0, 30)} << QList<int>{at(6, 0), at(14, 0)} << true;
        QTest::newRow("until 24:00")
            << QList<int>{at(18, 0), at(24, 0)} << QList<int>{at(0, 0), at(9, 0)} << false;
        QTest::newRow("whole day from 10:00")
            << QList<int>{at(10, 0), at(10, 0)} << QList<int>{at(9, 0), at(11, 0)} << true;
        QTest::newRow("no times") << QList<int>{0, 0} << QList<int>{0, 0} << false;
        QTest::newRow("day shifts only")
            << QList<int>{at(9, 0), at(18, 0)} << QList<int>{at(0, 0), at(9, 0)} << false;
        QTest::newRow("next day's own night")
            << QList<int>{at(23, 0), at(1, 0)} << QList<int>{at(0, 30), at(0, 20)} << true;
        QTest::newRow("nothing the next day")
            << QList<int>{at(22, 0), at(6, 0)} << QList<int>{} << false;
        QTest::newRow("the later of two nights")
            << QList<int>{at(20, 0), at(2, 0), at(22, 0), at(7, 0)}
            << QList<int>{at(6, 0), at(12, 0)} << true;
    }

    // Builds the two days' records from their time pairs and compares only overlapsNextDay's
    // answer.
    void overlapsNextDay()
    {
        QFETCH(QList<int>, day);
        QFETCH(QList<int>, next);
        QFETCH(bool, overlap);
        const auto records = [](const QList<int>& times) {
            QList<ClosingRecord> out;
            for (int i = 0; i + 1 < times.size(); i += 2)
                out << shift(times.at(i), times.at(i + 1));
            return out;
        };
        QCOMPARE(overview::overlapsNextDay(records(day), records(next)), overlap);
    }

    // Rows of one key are one workplace whatever their spelling: `work`'s
    // spelling wins, else the least one; the empty key is the records without
    // a workplace; a gone workplace with records only beside the month is
    // not shown, a listed one is.
    void builderGroupsByKey()
    {
        // February 2014 seen on March 1st, so all of its 28 days are past.
        MonthBuilder builder(QDate(2014, 2, 1), QDate(2014, 3, 1));
        // Key cleared, unlisted, with id "  " and then with no id: both rows go to the empty-id
        // workplace, which ends with 2 records on the 3rd.
        MonthRow none = recordRow(QStringLiteral("  "), 3, amounts(1, 1, 0, 0, 0, 0, 1));
        none.workKey.clear();
        none.listed = false;
        builder.add(none);
        none.workId.clear();
        builder.add(none);
        // zz09 and ZZ09 have the same upper-cased key, so they form one workplace shown as ZZ09,
        // which sorts before zz09. It has 2 closed days and 28 - 2 = 26 missing.
        MonthRow lower = recordRow(QStringLiteral("zz09"), 1, amounts(2, 2, 0, 0, 0, 0, 2));
        lower.listed = false;
        builder.add(lower);
        MonthRow upper = lower;
        upper.workId = QStringLiteral("ZZ09");
        upper.day = 2;
        builder.add(upper);
        // Unlisted with a record only on March 1st, beside the month, so no row is made for it.
        MonthRow aside = recordRow(QStringLiteral("ZZ10"), 29, amounts(3, 3, 0, 0, 0, 0, 3));
        aside.listed = false;
        builder.add(aside);
        // A workplace whose `listed` is not cleared and with a name; its day-0 record adds
        // nothing, but it is still shown with zero records.
        MonthRow listedAside = recordRow(QStringLiteral("ZZ11"), 0, amounts(4, 4, 0, 0, 0, 0, 4));
        listedAside.workName = QStringLiteral("listed");
        builder.add(listedAside);
        const MonthOverview overview = builder.finish();
        QCOMPARE(ids(overview), (QStringList{"", "ZZ09", "ZZ11"}));
        QCOMPARE(overview.workplaces.at(0).totals.records, 2);
        QCOMPARE(overview.workplaces.at(1).totals.records, 2);
        QCOMPARE(overview.workplaces.at(1).totals.closedDays, 2);
        QCOMPARE(overview.workplaces.at(1).totals.missingDays, 26);
        QCOMPARE(overview.workplaces.at(2).totals.records, 0);
        QCOMPARE(overview.workplaces.at(2).name, QStringLiteral("listed"));
        QCOMPARE(overview.total.records, 4);
    }

    // Ids that the server takes as one are one row, whose days hold exactly
    // the records that the day's list finds by that id; ids that only look
    // alike (a prefix, "_" and "%") stay apart.
    void idsAsTheServerComparesThem()
    {
        // March 2014 seen on April 1st, so all 31 days are past. 'zz09', 'ZZ09 ' and 'zz09  ' join
        // ZZ09, and 'AB01' and 'ab01 ' join the listed Ab01. 'pc010' joins PC010, while PC0100 and
        // PC01 stay apart. 'x_1 ' joins X_1, while XA1 and X%1 stay apart. '', NULL and '  ' all
        // go to the empty id.
        testdb::exec(QStringLiteral(
            "INSERT INTO work VALUES ('Ab01', '대소문자'), ('X_1', '밑줄'), ('PC010', '십');"
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, SALE_AMT, CARD_AMT,"
            " CLOSING_AMT) VALUES"
            " (101, 'zz09', '2014-03-01', '09:00', '18:00', 1, 1, 1),"
            " (102, 'ZZ09', '2014-03-01', '17:00', '20:00', 2, 2, 2),"
            " (103, 'ZZ09 ', '2014-03-02', '09:00', '18:00', 3, 3, 3),"
            " (104, 'zz09  ', '2014-03-03', '09:00', '18:00', 4, 4, 4),"
            " (105, 'AB01', '2014-03-01', '09:00', '18:00', 5, 5, 5),"
            " (106, 'ab01 ', '2014-03-01', '18:00', '20:00', 6, 6, 6),"
            " (107, 'PC01', '2014-03-05', '09:00', '18:00', 7, 7, 7),"
            " (108, 'pc010', '2014-03-05', '09:00', '18:00', 8, 8, 8),"
            " (109, 'PC0100', '2014-03-05', '09:00', '18:00', 9, 9, 9),"
            " (110, 'X_1', '2014-03-07', '09:00', '18:00', 10, 10, 10),"
            " (111, 'XA1', '2014-03-07', '09:00', '18:00', 11, 11, 11),"
            " (112, 'X%1', '2014-03-07', '09:00', '18:00', 12, 12, 12),"
            " (113, 'x_1 ', '2014-03-08', '09:00', '18:00', 13, 13, 13),"
            " (114, '', '2014-03-08', '09:00', '18:00', 14, 14, 14),"
            " (115, NULL, '2014-03-09', '09:00', '18:00', 15, 15, 15),"
            " (116, '  ', '2014-03-10', '09:00', '18:00', 16, 16, 16);"));
        store::Query query(&connection);
        const MonthOverview overview =
            loadMonth(query, BusinessKind::All, QDate(2014, 3, 1), QString(), QDate(2014, 4, 1));
        QCOMPARE(ids(overview),
                 (QStringList{"", "Ab01", "CO01", "MA01", "MU01", "PC01", "PC010", "PC0100", "PC02",
                              "R%C", "R'A", "RT01", "R\\B", "X%1", "XA1", "X_1", "ZZ09"}));
        const WorkplaceMonth* zz = workplace(overview, QStringLiteral("ZZ09"));
        QVERIFY(!zz->listed);
        // 09:00 to 18:00 and 17:00 to 20:00 on the 1st overlap, and the 1st, 2nd and 3rd are
        // closed, leaving 28 days missing.
        QCOMPARE(zz->days.at(0).state, unsigned(Closed | Overlapping));
        QCOMPARE(zz->totals.closedDays, 3);
        QCOMPARE(zz->totals.missingDays, 28);
        QCOMPARE(zz->totals.overlappingDays, 1);
        const WorkplaceMonth* ab = workplace(overview, QStringLiteral("Ab01"));
        QVERIFY(ab->listed);
        QCOMPARE(ab->name, QStringLiteral("대소문자"));
        QCOMPARE(ab->totals.records, 2);
        QCOMPARE(workplace(overview, QString())->totals.closedDays, 3);
        // With every day past, each of the 17 rows' 31 days is either closed or missing.
        QCOMPARE(overview.total.missingDays, 17 * 31 - overview.total.closedDays);
        // Each row's days hold what the day's list of that id holds.
        for (const WorkplaceMonth& w : overview.workplaces) {
            QStringList shown;
            for (int d = 0; d < w.days.size(); ++d) {
                QList<qint64> records;
                for (const ClosingRecord& r : w.days.at(d).records)
                    records << r.id;
                std::sort(records.begin(), records.end());
                for (qint64 id : records)
                    shown << QStringLiteral("%1:%2").arg(d + 1).arg(id);
            }
            // The empty id stands for NULL and '' alike; with the server's comparison, '' also
            // matches '  '.
            const QString match = w.id.isEmpty()
                                      ? QStringLiteral("(WORK_ID IS NULL OR WORK_ID = '')")
                                      : QStringLiteral("WORK_ID = ") + clientQuoted(w.id);
            const QString listed = testdb::value(
                QStringLiteral("SELECT COALESCE(GROUP_CONCAT(CONCAT(DAY(SALE_DATE), ':', ID) ORDER "
                               "BY SALE_DATE, ID SEPARATOR ','), '') FROM sales WHERE SALE_DATE "
                               "BETWEEN '2014-03-01' AND '2014-03-31' AND ") +
                match);
            QCOMPARE(shown.join(u','), listed);
        }
    }

    // A shift past midnight meets the next day's, also across the month's
    // first and last days; the days beside the month count nothing.
    void overlapsAcrossMidnight_data()
    {
        // The records beside the month count nothing, but an overlap with them marks the month's
        // day, and both days of an overlap inside the month are marked. PC01's 1st is marked from
        // December 31st, 23:00 to 03:00, and its 4th to 6th come from the fixture. PC02's 06:00:30
        // end crosses into the 16th's 06:00 begin, marking the 15th and 16th, while the 17th and
        // 18th meet exactly. Its 31st reaches into February 1st's 09:00 record.
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QList<int>>("overlapping"); // days
        QTest::newRow("January, from December 31st")
            << QDate(2014, 1, 1) << "PC01" << QList<int>{1, 4, 5, 6};
        QTest::newRow("January, into February 1st")
            << QDate(2014, 1, 1) << "PC02" << QList<int>{15, 16, 31};
        QTest::newRow("February, from January 31st")
            << QDate(2014, 2, 1) << "PC02" << QList<int>{1};
        QTest::newRow("seconds, in the month") << QDate(2014, 1, 1) << "MU01" << QList<int>{22};
    }

    void overlapsAcrossMidnight()
    {
        QFETCH(QDate, month);
        QFETCH(QString, work);
        QFETCH(QList<int>, overlapping);
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, SALE_AMT, CARD_AMT,"
            " CLOSING_AMT) VALUES"
            " (201, 'PC01', '2013-12-31', '23:00', '03:00', 1000, 1000, 1000),"
            " (202, 'PC01', '2014-01-01', '02:00', '08:00', 1, 1, 1),"
            " (203, 'PC02', '2014-01-15', '22:00', '06:00:30', 2, 2, 2),"
            " (204, 'PC02', '2014-01-16', '06:00', '14:00', 3, 3, 3),"
            " (205, 'PC02', '2014-01-17', '22:00', '06:00', 4, 4, 4),"
            " (206, 'PC02', '2014-01-18', '06:00', '14:00', 5, 5, 5),"
            " (207, 'PC02', '2014-01-31', '20:00', '10:00', 6, 6, 6),"
            " (208, 'MU01', '2014-01-22', '10:00:00', '10:00:30', 7, 7, 7),"
            " (209, 'MU01', '2014-01-22', '10:00:15', '11:00', 8, 8, 8),"
            " (210, 'MU01', '2014-01-23', '10:00:00', '10:00:30', 9, 9, 9),"
            " (211, 'MU01', '2014-01-23', '11:00', '12:00', 10, 10, 10),"
            " (212, 'QQ01', '2013-12-31', '22:00', '06:00', 11, 11, 11),"
            " (213, 'QQ02', '2014-02-01', '05:00', '09:00', 12, 12, 12),"
            " (214, 'MU01', '2014-02-01', '00:00', '09:00', 13, 13, 13);"));
        // Today is March 1st, after both months, so every day of either month is past.
        store::Query query(&connection);
        const MonthOverview overview =
            loadMonth(query, BusinessKind::All, month, QString(), QDate(2014, 3, 1));
        const WorkplaceMonth* w = workplace(overview, work);
        QVERIFY(w);
        QList<int> marked;
        for (int d = 0; d < w->days.size(); ++d)
            if (w->days.at(d).state & Overlapping)
                marked << d + 1;
        QCOMPARE(marked, overlapping);
        QCOMPARE(w->totals.overlappingDays, overlapping.size());
        // Only the month's records count, and only workplaces that are listed
        // or have a record of the month are shown.
        QVERIFY(!workplace(overview, QStringLiteral("QQ01")));
        QCOMPARE(workplace(overview, QStringLiteral("QQ02")) != nullptr, month.month() == 2);
        QCOMPARE(ids(overview).count(QStringLiteral("MU01")), 1);
        // The server's count and sale sum over the month alone must equal the page totals, so no
        // record from a neighbouring day has been counted.
        const QString server = testdb::value(
            QStringLiteral("SELECT CONCAT(COUNT(*), ',', SUM(SALE_AMT)) FROM sales WHERE "
                           "SALE_DATE BETWEEN '%1' AND LAST_DAY('%1')")
                .arg(month.toString(Qt::ISODate)));
        QCOMPARE(QStringLiteral("%1,%2").arg(overview.total.records).arg(overview.total.sale),
                 server);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestOverviewData)
#include "tst_overview_data.moc"

#include "ledger/LedgerStatements.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "support/TestDb.h"

#include <QtTest>

// The access path of every search shape, read with EXPLAIN on the program's
// own connection: the plan that each shape needs, whether the server's
// statistics are fresh, grown stale or hold histograms, and the plan of
// before where a database lacks the name indexes.
namespace {

// What the server knows about the tables when the statements run.
enum class Statistics
{
    Fresh,
    Stale,
    StaleHistograms,
    WithoutNameIndexes
};

// Plans as patterns over "table/key" in the order the server reads them, with
// " + filesort" when it sorts.
// Records in id order, staff and workplace looked up by their keys: no sort.
const QString salesInIdOrder = QStringLiteral("sales/PRIMARY member/PRIMARY work/PRIMARY");
// The records of the day by its index; the few of them may be sorted, and a
// workplace may come from a scan of the small work table.
const QString salesOfTheDay =
    QStringLiteral("sales/sales_sale_date member/PRIMARY work/(PRIMARY)?( \\+ filesort)?");
// The few staff members of the prefix, their records, then a small sort.
const QString staffOfTheName =
    QStringLiteral("member/member_name sales/sales_member_id work/(PRIMARY)? \\+ filesort");

const QString day = QStringLiteral("20261120");

// A few thousand records of a chain: 100 workplaces of the four kinds, one
// record a day each going back from the first of December, staff members with
// names of 20 surnames and 30 given names. `first` and `count` number the
// records and members to add, so that the data can grow after ANALYZE.
void addRecords(int firstMember, int members, int firstRecord, int records)
{
    testdb::exec(
        QStringLiteral(
            "INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, LEVEL_ID) SELECT CONCAT('staff', "
            "LPAD(seq, 4, '0')), NULL, CONCAT(ELT(1 + seq MOD 20, "
            "'김','이','박','최','정','강','조','윤','장','임','한','오','서','신','권','황','안',"
            "'송','류','홍'), ELT(1 + (seq * 7) MOD 30, '민준','서연','도윤','서윤','시우','지우',"
            "'주원','하은','하준','지호','예준','수아','지후','지민','준서','채원','건우','유진',"
            "'현우','다은','선우','소율','연우','예린','유준','수빈','정우','지아','승우','하린')),"
            " "
            "CONCAT(ELT(1 + seq MOD 4, 'PC', 'MU', 'CO', 'MA'), LPAD(1 + seq MOD 100, 3, '0')), "
            "4 FROM seq_%1_to_%2;"
            "INSERT INTO sales (ID, WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT, REG_DATE) SELECT "
            "seq, CONCAT(ELT(1 + (1 + seq MOD 100) MOD 4, 'PC', 'MU', 'CO', 'MA'), LPAD(1 + seq "
            "MOD 100, 3, '0')), '2026-12-01' - INTERVAL (seq DIV 100) DAY, '09:00:00', '18:00:00', "
            "CONCAT('staff', LPAD(1 + (seq * 31) MOD %5, 4, '0')), 350000, 200000, 150000, 0, "
            "'생수/휴지/', 12000, 338000, '2026-12-01' FROM seq_%3_to_%4;")
            .arg(firstMember)
            .arg(firstMember + members - 1)
            .arg(firstRecord)
            .arg(firstRecord + records - 1)
            .arg(firstMember + members - 1));
}

void makeStatistics(Statistics statistics)
{
    testdb::exec(QStringLiteral("DELETE FROM sales; DELETE FROM member; DELETE FROM work;"
                                "CREATE INDEX IF NOT EXISTS member_name ON member (NAME);"
                                "CREATE INDEX IF NOT EXISTS sales_member_id ON sales (MEMBER_ID);"
                                "INSERT INTO work (ID, WORK_NAME) SELECT CONCAT(ELT(1 + seq MOD "
                                "4, 'PC', 'MU', 'CO', 'MA'), LPAD(seq, 3, '0')), CONCAT('지점 ', "
                                "seq) FROM seq_1_to_100;"));
    if (statistics == Statistics::WithoutNameIndexes)
        testdb::exec(QStringLiteral("DROP INDEX member_name ON member;"
                                    "DROP INDEX sales_member_id ON sales;"));
    addRecords(1, 300, 1, 6000);
    // Records without a workplace, as the overview's day opens them.
    testdb::exec(QStringLiteral("INSERT INTO sales (ID, WORK_ID, SALE_DATE, MEMBER_ID) VALUES "
                                "(90001, NULL, '%1', 'staff0001'), (90002, '', '%1', 'staff0060');")
                     .arg(day));
    testdb::exec(statistics == Statistics::StaleHistograms
                     ? QStringLiteral("ANALYZE TABLE work, member, sales PERSISTENT FOR ALL;")
                     : QStringLiteral("ANALYZE TABLE work, member, sales;"));
    if (statistics == Statistics::Stale || statistics == Statistics::StaleHistograms) {
        addRecords(301, 600, 6001, 12000);
        // The statistics still count the data of before.
        QCOMPARE(testdb::value(QStringLiteral(
                     "SELECT n_rows < 7000 FROM mysql.innodb_table_stats WHERE database_name = "
                     "DATABASE() AND table_name = 'sales'")),
                 QStringLiteral("1"));
    }
}

QString describe(Statistics statistics)
{
    switch (statistics) {
    case Statistics::Fresh:
        return QStringLiteral("fresh");
    case Statistics::Stale:
        return QStringLiteral("stale");
    case Statistics::StaleHistograms:
        return QStringLiteral("stale histograms");
    case Statistics::WithoutNameIndexes:
        return QStringLiteral("without name indexes");
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Statistics)

class TestPlans : public QObject
{
    Q_OBJECT

    store::Connection m_connection;
    Statistics m_statistics = Statistics::Fresh;
    bool m_made = false;

    // "table/key" per table in the order the server reads them, and whether
    // it sorts.
    QString plan(const QString& statement)
    {
        store::Query query(&m_connection);
        query.setSql(QStringLiteral("EXPLAIN ") + statement);
        query.open();
        QStringList tables;
        bool sorts = false;
        for (; !query.eof(); query.next()) {
            tables << query.asString(QStringLiteral("table")) + u'/' +
                          query.asString(QStringLiteral("key"));
            sorts = sorts || query.asString(QStringLiteral("Extra")).contains(u"filesort");
        }
        return tables.join(u' ') + (sorts ? QStringLiteral(" + filesort") : QString());
    }

    QStringList rows(const QString& statement)
    {
        store::Query query(&m_connection);
        query.setSql(statement);
        query.open();
        QStringList out;
        for (; !query.eof(); query.next()) {
            QStringList cells;
            for (int c = 0; c < query.fieldCount(); ++c) {
                std::size_t length = 0;
                const char* value = query.rawValue(c, &length);
                cells << (value ? QString::fromUtf8(value, qsizetype(length))
                                : QStringLiteral("NULL"));
            }
            out << cells.join(u'|');
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        if (testdb::onCluster())
            QSKIP("plans are each server's own: the single server's run guards them");
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_plans"), &error), qPrintable(error));
        // Statistics change only by the ANALYZE of the fixture, never behind its back.
        testdb::exec(QStringLiteral("ALTER TABLE work STATS_AUTO_RECALC = 0;"
                                    "ALTER TABLE member STATS_AUTO_RECALC = 0;"
                                    "ALTER TABLE sales STATS_AUTO_RECALC = 0;"));
        m_connection.configureFromSettings();
        m_connection.open();
    }

    void searchShapes_data()
    {
        QTest::addColumn<Statistics>("statistics");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected"); // a pattern; empty: any plan
        struct Shape
        {
            const char* name;
            QString work, date, staff;
        };
        const QString noDate = QStringLiteral("18991230");
        const Shape shapes[] = {
            {"no filter", {}, noDate, {}},
            {"one date", {}, day, {}},
            {"workplace type", QStringLiteral("PC"), noDate, {}},
            {"workplace id", QStringLiteral("PC004"), noDate, {}},
            {"staff-name prefix", {}, noDate, QStringLiteral("김민")},
            {"one-syllable name", {}, noDate, QStringLiteral("김")},
            {"type and date", QStringLiteral("MU"), day, {}},
            {"type and name", QStringLiteral("PC"), noDate, QStringLiteral("박")},
            {"date and name", {}, day, QStringLiteral("박")},
            {"all three", QStringLiteral("PC"), day, QStringLiteral("박")},
        };
        for (Statistics statistics :
             {Statistics::Fresh, Statistics::Stale, Statistics::StaleHistograms,
              Statistics::WithoutNameIndexes}) {
            for (const Shape& shape : shapes) {
                const bool oneDate = shape.date == day;
                QString expected = oneDate ? salesOfTheDay : salesInIdOrder;
                // Without the name indexes a name prefix is left to the
                // server as before; only its rows are checked.
                if (!shape.staff.isEmpty() && !oneDate)
                    expected =
                        statistics == Statistics::WithoutNameIndexes ? QString() : staffOfTheName;
                QTest::addRow("%s, %s", qPrintable(describe(statistics)), shape.name)
                    << statistics << ledger::makeSelQuery(shape.work, shape.date, shape.staff)
                    << expected;
            }
            QTest::addRow("%s, a day of a workplace", qPrintable(describe(statistics)))
                << statistics << ledger::makeDayQuery(QStringLiteral("PC004"), day)
                << salesOfTheDay;
            QTest::addRow("%s, a day without workplace", qPrintable(describe(statistics)))
                << statistics << ledger::makeDayQuery(QString(), day) << salesOfTheDay;
        }
    }

    void searchShapes()
    {
        QFETCH(Statistics, statistics);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        if (!m_made || statistics != m_statistics) {
            makeStatistics(statistics);
            m_statistics = statistics;
            m_made = true;
        }
        if (!expected.isEmpty()) {
            const QString found = plan(statement);
            QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected))
                         .match(found)
                         .hasMatch(),
                     qPrintable(found));
        }
        // The join-order hint changes how the rows are found, never which.
        const QString anyOrder = QString(statement).replace(
            QStringLiteral("sales STRAIGHT_JOIN member"), QStringLiteral("member, sales"));
        const QStringList listed = rows(statement);
        QVERIFY(!listed.isEmpty());
        QCOMPARE(listed, rows(anyOrder));
    }
};

QTEST_MAIN(TestPlans)
#include "tst_plans.moc"

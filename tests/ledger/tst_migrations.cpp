/*
 * Runs the migration through testdb::migrate on databases put into the states older installations
 * left, and checks the result against a reference database built from store/schema.sql.
 * initTestCase builds that reference once; before each test, init copies its four tables into the
 * test database, seeds a few records and confirms that both definitions match. Most tests then
 * damage the copy by changing engines, converting collations or dropping indexes. They check that
 * a search fails on the damaged copy, run the migration, then compare search results and table
 * definitions with the reference. Searches run on the program's own store::Connection, so a server
 * error arrives as store::Failure.
 */
#include "ledger/LedgerStatements.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/TableEngines.h"
#include "support/TestDb.h"

#include <QFile>
#include <QtTest>

// scripts/migrate.sh on databases that older installations left: tables on
// MyISAM, texts under utf8mb4_general_ci, a conversion of the collation that
// stopped after member, no name indexes. Afterwards the tables are exactly
// those of store/schema.sql and every search lists what it lists there.
namespace {

// Name of the reference database. initTestCase fills it from the schema, init copies each table
// from it with CREATE TABLE LIKE, and cleanupTestCase drops it.
const QString reference = QStringLiteral("t_migrations_schema");

// What makes the tables: columns with their collations, indexes, engines
// and foreign keys, as one text.
QString tableDefinitions(const QString& database)
{
    // The session limit is raised first, because GROUP_CONCAT would otherwise cut the text short
    // and two different schemas could compare equal. The four parts are columns in ordinal order,
    // index columns in sequence, engine with table collation, and foreign keys with their delete
    // rule. They are joined by " / ". The database name itself never enters the text, so texts
    // from two databases compare directly.
    return testdb::value(
        QStringLiteral(
            "SET SESSION group_concat_max_len = 1000000; SELECT CONCAT_WS(' / ', (SELECT "
            "GROUP_CONCAT(TABLE_NAME, '.', COLUMN_NAME, ' ', COLUMN_TYPE, ' ', "
            "COALESCE(COLLATION_NAME, '-'), ' ', IS_NULLABLE ORDER BY TABLE_NAME, "
            "ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1'), "
            "(SELECT GROUP_CONCAT(TABLE_NAME, '.', INDEX_NAME, '(', COLUMN_NAME, ')' ORDER BY "
            "TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX) FROM information_schema.STATISTICS WHERE "
            "TABLE_SCHEMA = '%1'), (SELECT GROUP_CONCAT(TABLE_NAME, ' ', ENGINE, ' ', "
            "TABLE_COLLATION ORDER BY TABLE_NAME) FROM information_schema.TABLES WHERE "
            "TABLE_SCHEMA = '%1'), (SELECT GROUP_CONCAT(TABLE_NAME, ' ', CONSTRAINT_NAME, ' ', "
            "REFERENCED_TABLE_NAME, ' ', DELETE_RULE) FROM "
            "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = '%1'))")
            .arg(database));
}

// Texts back as utf8mb4_general_ci, the collation of older installations,
// then member alone converted to the names' collation, IDs included: the
// state a conversion table by table leaves after its first table.
void convertMemberAlone()
{
    // All four statements run in one exec and in this order. Afterwards member's text columns
    // differ in collation from the columns of the other tables that they are joined with.
    testdb::exec(QStringLiteral(
        "ALTER TABLE work CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
        "ALTER TABLE sales CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
        "ALTER TABLE spend CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;"
        "ALTER TABLE member CONVERT TO CHARACTER SET utf8mb4 COLLATE utf8mb4_uca1400_ai_ci;"));
}

} // namespace

class TestMigrations : public QObject
{
    Q_OBJECT

    store::Connection m_connection;

    // Opens the statement on m_connection and collects the ID column as strings, in the order the
    // server returns the rows. A server error is not caught here; it reaches the caller as
    // store::Failure.
    QStringList ids(const QString& statement)
    {
        store::Query query(&m_connection);
        query.setSql(statement);
        query.open();
        QStringList out;
        for (; !query.eof(); query.next())
            out << query.asString(QStringLiteral("ID"));
        return out;
    }

private slots:
    void initTestCase()
    {
        if (testdb::onCluster())
            QSKIP("a cluster replicates InnoDB tables alone: the single server's run covers it");
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_migrations"), &error), qPrintable(error));
        QFile schema(QStringLiteral(TELU_SOURCE_DIR "/store/schema.sql"));
        QVERIFY(schema.open(QIODevice::ReadOnly));
        // The schema file's text is appended after USE, so that a single exec creates every table
        // inside the fresh reference database.
        testdb::exec(QStringLiteral("DROP DATABASE IF EXISTS %1; CREATE DATABASE %1 CHARACTER SET "
                                    "utf8mb4; USE %1; ")
                         .arg(reference) +
                     QString::fromUtf8(schema.readAll()));
        m_connection.configureFromSettings();
    }

    void cleanupTestCase() { testdb::exec(QStringLiteral("DROP DATABASE IF EXISTS ") + reference); }

    // Every table afresh from the schema, with a few records.
    void init()
    {
        // spend is listed before sales because of its foreign key. CREATE TABLE LIKE copies
        // columns, indexes and engine but not foreign keys, so spend_sales is added again by hand.
        // The seed has two workplaces, two staff members, three sales on two days, and one expense
        // line on sale 1.
        testdb::exec(
            QStringLiteral(
                "DROP TABLE IF EXISTS spend, sales, member, work;"
                "USE %1; CREATE TABLE %2.work LIKE work; CREATE TABLE %2.member LIKE member;"
                "CREATE TABLE %2.sales LIKE sales; CREATE TABLE %2.spend LIKE spend;"
                "USE %2; ALTER TABLE spend ADD CONSTRAINT spend_sales FOREIGN KEY (SALES_ID) "
                "REFERENCES sales (ID) ON DELETE CASCADE;"
                "INSERT INTO work VALUES ('PC01', '강남 PC방'), ('MU01', '홍대 멀티방');"
                "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('kim', '김철수', 'PC01', "
                "4),"
                " ('lee', '이영희', 'MU01', 4);"
                "INSERT INTO sales (ID, WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT) VALUES"
                " (1, 'PC01', '2026-12-01', 'kim', 100), (2, 'MU01', '2026-12-01', 'lee', 200),"
                " (3, 'PC01', '2026-12-02', 'lee', 300);"
                "INSERT INTO spend (SALES_ID, SPEND_CONTENT, SPEND_AMT) VALUES (1, '생수', 50);")
                .arg(reference, testdb::databaseName()));
        // Proves the fresh copy equals the reference before any damage, so a later difference can
        // only come from the test's changes or the migration.
        QCOMPARE(tableDefinitions(testdb::databaseName()), tableDefinitions(reference));
    }

    void halfConvertedCollationBreaksTheSearch()
    {
        convertMemberAlone();
        try {
            // Empty workplace and staff filters with the date value the data rows call noDate: the
            // broadest search still joins member and fails.
            ids(ledger::makeSelQuery(QString(), QStringLiteral("18991230"), QString()));
            QFAIL("the search ran across two collations");
        } catch (const store::Failure& failure) {
            QVERIFY2(failure.text().contains(QLatin1String("Illegal mix of collations")),
                     qPrintable(failure.text()));
        }
    }

    // Expected IDs traced from init's seed. Lowercase "pc" still matches PC01, which gives sales 1
    // and 3. lee's name prefix gives 2 and 3, and with 20261202 only 3 remains. PC01 on 20261201
    // with kim's prefix gives 1. The lists are compared in order.
    void everySearchWorksAfterTheMigration_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("listed");
        const QString noDate = QStringLiteral("18991230");
        QTest::newRow("no filter")
            << ledger::makeSelQuery({}, noDate, {}) << QStringList{"1", "2", "3"};
        QTest::newRow("one date") << ledger::makeSelQuery({}, QStringLiteral("20261201"), {})
                                  << QStringList{"1", "2"};
        QTest::newRow("workplace type")
            << ledger::makeSelQuery(QStringLiteral("pc"), noDate, {}) << QStringList{"1", "3"};
        QTest::newRow("staff-name prefix")
            << ledger::makeSelQuery({}, noDate, QStringLiteral("이")) << QStringList{"2", "3"};
        QTest::newRow("name and date")
            << ledger::makeSelQuery({}, QStringLiteral("20261202"), QStringLiteral("이"))
            << QStringList{"3"};
        QTest::newRow("all three")
            << ledger::makeSelQuery(QStringLiteral("PC01"), QStringLiteral("20261201"),
                                    QStringLiteral("김철"))
            << QStringList{"1"};
        QTest::newRow("a day of the overview")
            << ledger::makeDayQuery(QStringLiteral("pc01"), QStringLiteral("20261201"))
            << QStringList{"1"};
    }

    void everySearchWorksAfterTheMigration()
    {
        QFETCH(QString, statement);
        QFETCH(QStringList, listed);
        // All three damages together: MyISAM engines, member alone converted, and no name indexes.
        testdb::makeMyIsam();
        convertMemberAlone();
        testdb::exec(QStringLiteral("DROP INDEX member_name ON member;"
                                    "DROP INDEX sales_member_id ON sales;"));
        // The damaged copy must fail on this very statement, so a pass after migrate shows that
        // the migration repaired it.
        QVERIFY_THROWS_EXCEPTION(store::Failure, ids(statement));
        testdb::migrate();
        QCOMPARE(ids(statement), listed);
        // Right rows alone are not enough: indexes, engines, collations and the foreign key must
        // all match the reference exactly.
        QCOMPARE(tableDefinitions(testdb::databaseName()), tableDefinitions(reference));
    }

    void migrationRunsAgainWithoutChange()
    {
        // Both runs start from tables already equal to the reference. The count shows that the
        // seeded expense line survives them.
        testdb::migrate();
        testdb::migrate();
        QCOMPARE(tableDefinitions(testdb::databaseName()), tableDefinitions(reference));
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend")), QStringLiteral("1"));
    }

    void myIsamTablesBecomeTransactional()
    {
        testdb::makeMyIsam();
        // Names are listed in alphabetical order as "table (engine)"; all four tables are MyISAM
        // after makeMyIsam.
        QCOMPARE(
            store::nonTransactionalTables(m_connection),
            (QStringList{"member (MyISAM)", "sales (MyISAM)", "spend (MyISAM)", "work (MyISAM)"}));
        testdb::migrate();
        QCOMPARE(store::nonTransactionalTables(m_connection), QStringList());
        // The expense lines go with their record again.
        testdb::exec(QStringLiteral("DELETE FROM sales WHERE ID = 1"));
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM spend")), QStringLiteral("0"));
    }

    void crashSafeAriaIsRefused()
    {
        // Tables fresh from init are all transactional, so the one entry that follows comes from
        // the ALTER.
        QCOMPARE(store::nonTransactionalTables(m_connection), QStringList());
        testdb::exec(QStringLiteral("ALTER TABLE work ENGINE=Aria TRANSACTIONAL=1"));
        // Aria's "transactional" tables survive a crash but roll nothing back.
        QCOMPARE(store::nonTransactionalTables(m_connection), QStringList{"work (Aria)"});
    }
};

// Qt Test calls initTestCase first, init before each test function, and cleanupTestCase last.
QTEST_MAIN(TestMigrations)
#include "tst_migrations.moc"

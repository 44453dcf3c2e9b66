/*
 * Checks that the account created by store/accounts.sql gets only the rights the program needs on
 * a test database. initTestCase first gives the account broad rights, so the script must take them
 * away. It then runs the script with the password variable placed before it and adds a staff row,
 * a workplace and a second database. Last, it points the shared connection `app` at that account.
 * The later slots all go through `app`: one uses the allowed reads and writes, one expects each
 * forbidden statement to fail with a given server code, and the last feeds the script to the
 * command-line client in unprepared ways and expects it to refuse.
 */
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "support/TestDb.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// The program's own account made by store/accounts.sql: it reads the staff and
// workplaces and reads and writes sales and expense lines of its database,
// through the program's kind of connection, and nothing else.
class TestGrants : public QObject
{
    Q_OBJECT

    // Every test database of the run grants to the one server-wide account:
    // programs running side by side must all give it the same password.
    const QString password = testdb::programPassword;
    // A second database that the account must not read; cleanupTestCase drops it at the end of the
    // run.
    const QString otherDatabase = QStringLiteral("t_grants_other");
    // One connection shared by every slot, signed in as the program's account rather than root;
    // statements the server refuses come back as a thrown store::Failure.
    store::Connection app;

    // The script is read from the source tree each time it is needed; qFatal ends the whole run if
    // the file is missing, since no test can proceed without it.
    static QByteArray accountsScript()
    {
        QFile f(QStringLiteral(TELU_SOURCE_DIR "/store/accounts.sql"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read store/accounts.sql");
        return f.readAll();
    }

    // The mariadb client as root on the test server, for scripts expected to
    // fail: testdb::exec stops the test on any error.
    static QString clientError(const QByteArray& input, bool withDatabase)
    {
        // --no-defaults keeps the client's option files out of the run, and the TCP address and
        // port send it to the test server rather than to a local socket.
        QStringList args{
            QStringLiteral("--no-defaults"), QStringLiteral("--protocol=tcp"),
            QStringLiteral("-h127.0.0.1"),   QStringLiteral("-P%1").arg(testdb::port()),
            QStringLiteral("-uroot"),        QStringLiteral("-p") + testdb::rootPassword};
        // Without a database argument the client has no current database, which the "no database"
        // row relies on.
        if (withDatabase)
            args << testdb::databaseName();
        QProcess p;
        p.start(QStringLiteral("mariadb"), args);
        // The script goes in on standard input, and closing the write channel gives the client end
        // of input so that it can finish.
        p.write(input);
        p.closeWriteChannel();
        // A client that crashes or runs past 60 seconds yields a fixed text that contains none of
        // the expected messages, so the calling test fails and prints that text.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return QStringLiteral("the client did not finish");
        // An empty string means the script ran without error; otherwise the client's standard
        // error is returned for matching.
        return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
    }

    // Runs a query as the program's account and reads the column aliased n, so every statement
    // passed here must name its result n.
    int count(const QString& sql)
    {
        store::Query q(&app);
        q.setSql(sql);
        q.open();
        return q.asInteger(QStringLiteral("n"));
    }

private slots:
    void initTestCase()
    {
        QString error;
        // Stops at once with the error text from setUp when the database cannot be prepared.
        QVERIFY2(testdb::setUp(QStringLiteral("t_grants"), &error), qPrintable(error));
        // Grants held before are taken away by the script, not added to.
        testdb::exec(QStringLiteral(
            "CREATE USER IF NOT EXISTS 'telu_app'@'%'; GRANT SELECT ON *.* TO 'telu_app'@'%';"
            "GRANT ALL PRIVILEGES ON t_grants.* TO 'telu_app'@'%';"
            "GRANT INSERT, UPDATE ON t_grants.member TO 'telu_app'@'%'"));
        // The script reads @telu_app_password, so the SET is sent first in the same session, with
        // the password placed between the quotes.
        testdb::exec(QStringLiteral("SET @telu_app_password = '%1';\n").arg(password) +
                     QString::fromUtf8(accountsScript()));
        // Runs as root: one workplace and one staff member for the allowed reads, and another
        // database holding one row that the account must not reach.
        testdb::exec(
            QStringLiteral(
                "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', '강남 PC방');"
                "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('kim', '김', 'PC01', 1);"
                "DROP DATABASE IF EXISTS %1; CREATE DATABASE %1; CREATE TABLE %1.t (a INT);"
                "INSERT INTO %1.t VALUES (1)")
                .arg(otherDatabase));
        // Stored settings come first; the user name and password set after them make the
        // connection sign in as the account instead of root.
        app.configureFromSettings();
        app.setUserName(QStringLiteral("telu_app"));
        app.setPassword(password);
    }

    void cleanupTestCase() { testdb::exec(QStringLiteral("DROP DATABASE %1").arg(otherDatabase)); }

    void readsStaffAndWorkplacesAndWritesSales()
    {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM member WHERE ID = 'kim'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM work WHERE ID = 'PC01'")), 1);
        // The sign-in's comparison, without the hash leaving the server.
        testdb::exec(
            QStringLiteral("UPDATE member SET PASSWORD = PASSWORD('pw') WHERE ID = 'kim'"));
        // The root UPDATE above gives kim a stored hash, since the account itself may not change
        // member; telu_password_matches is then expected to give 1 for the first literal and 0 for
        // '*00'.
        QCOMPARE(count(QStringLiteral("SELECT telu_password_matches('kim', "
                                      "'*D821809F681A40A6E379B50D0463EFAE20BDD122') AS n")),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT telu_password_matches('kim', '*00') AS n")), 0);

        app.execute(QStringLiteral("INSERT INTO sales (WORK_ID, MEMBER_ID, SALE_AMT) "
                                   "VALUES ('PC01', 'kim', 1000)"));
        // The new sale's ID, read through testdb; every statement below touches only that row.
        const QString id = testdb::value(QStringLiteral("SELECT MAX(ID) FROM sales"));
        app.execute(
            QStringLiteral("INSERT INTO spend (SALES_ID, SPEND_AMT) VALUES (%1, 300)").arg(id));
        app.execute(QStringLiteral("UPDATE sales SET SALE_AMT = 2000 WHERE ID = %1").arg(id));
        app.execute(QStringLiteral("UPDATE spend SET SPEND_AMT = 400 WHERE SALES_ID = %1").arg(id));
        // After the updates the joined row holds 2000 + 400, so the sum is 2400.
        QCOMPARE(count(QStringLiteral("SELECT SUM(s.SALE_AMT + p.SPEND_AMT) AS n FROM sales s "
                                      "JOIN spend p ON p.SALES_ID = s.ID WHERE s.ID = %1")
                           .arg(id)),
                 2400);
        // The expense line is removed before its sale; the count of 0 below confirms that the
        // account's DELETE on sales took effect.
        app.execute(QStringLiteral("DELETE FROM spend WHERE SALES_ID = %1").arg(id));
        app.execute(QStringLiteral("DELETE FROM sales WHERE ID = %1").arg(id));
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")), QStringLiteral("0"));
    }

    void refusesEverythingElse_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<unsigned int>("code");
        // Table-level refusals use this code; the other two constants are paired with column and
        // database refusals in the rows below.
        const unsigned int table = 1142; // command denied for a table
        const unsigned int database = 1044;
        QTest::newRow("insert staff") << "INSERT INTO member (ID) VALUES ('lee')" << table;
        QTest::newRow("change staff") << "UPDATE member SET LEVEL_ID = 9" << table;
        QTest::newRow("delete staff") << "DELETE FROM member" << table;
        QTest::newRow("change workplace") << "UPDATE work SET WORK_NAME = 'x'" << table;
        QTest::newRow("create table") << "CREATE TABLE extra (a INT)" << table;
        QTest::newRow("drop table") << "DROP TABLE spend" << table;
        QTest::newRow("alter table") << "ALTER TABLE sales ADD COLUMN extra INT" << table;
        QTest::newRow("empty table") << "TRUNCATE TABLE sales" << table;
        // Refused even though initTestCase granted SELECT on every database, which shows that the
        // script removed that grant rather than adding to it.
        QTest::newRow("read another database") << "SELECT * FROM t_grants_other.t" << table;
        QTest::newRow("read accounts") << "SELECT * FROM mysql.user" << table;
        // The staff's password hashes stay with the server: the sign-in
        // compares through a function with the administrator's rights.
        const unsigned int column = 1143;
        // Naming the PASSWORD column, even only in a WHERE clause, gives the column code, while
        // SELECT * on member is refused at table level.
        QTest::newRow("read password hashes") << "SELECT PASSWORD FROM member" << column;
        QTest::newRow("read every column of staff") << "SELECT * FROM member" << table;
        QTest::newRow("hashes through a condition")
            << "SELECT ID FROM member WHERE PASSWORD LIKE '*A%'" << column;
        QTest::newRow("create database") << "CREATE DATABASE t_grants_new" << database;
    }

    void refusesEverythingElse()
    {
        QFETCH(QString, sql);
        QFETCH(unsigned int, code);
        // execute must throw store::Failure with the row's code; reaching QFAIL means the server
        // accepted the statement.
        try {
            app.execute(sql);
            QFAIL("the statement was allowed");
        } catch (const store::Failure& failure) {
            QCOMPARE(failure.code(), code);
        }
    }

    void scriptRefusesToRunUnprepared_data()
    {
        QTest::addColumn<QByteArray>("prelude");
        QTest::addColumn<bool>("withDatabase");
        QTest::addColumn<QString>("message");
        // The first two rows give no password or an empty one and expect the variable's name in
        // the error; the third sets a password but starts without a database and expects the USE
        // statement to be named.
        QTest::newRow("no password") << QByteArray() << true << "@telu_app_password";
        QTest::newRow("empty password")
            << QByteArray("SET @telu_app_password = '';\n") << true << "@telu_app_password";
        QTest::newRow("no database")
            << QByteArray("SET @telu_app_password = 'other';\n") << false << "USE telu_erp";
    }

    void scriptRefusesToRunUnprepared()
    {
        QFETCH(QByteArray, prelude);
        QFETCH(bool, withDatabase);
        QFETCH(QString, message);
        // The prelude is prepended to the script, so a row with an empty prelude sends the script
        // alone.
        const QString error = clientError(prelude + accountsScript(), withDatabase);
        QVERIFY2(error.contains(message), qPrintable(error));
        // The account is as it was: its password still opens it.
        app.close();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) AS n FROM work")), 1);
    }
};

QTEST_GUILESS_MAIN(TestGrants)
#include "tst_grants.moc"

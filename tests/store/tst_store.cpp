/*
 * Exercises the store layer against a real test database prepared once in initTestCase: Connection
 * opens and reopens from the store settings, Query runs SQL and reads columns by name, and every
 * failure surfaces as store::Failure carrying a Korean sentence plus the server's own text.
 * Several tests change the process-wide settings through store::setSettings and put them back with
 * a scope guard, because each later Connection built by configureFromSettings reads them. Others
 * kill the test's own server session from a second Connection to check what is resent for reads,
 * writes and transactions. hostList is checked as a pure function on server strings.
 */
#include "base/DateTime.h"
#include "store/Connection.h"
#include "store/Convert.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/ServerMessage.h"
#include "store/Settings.h"
#include "support/TestDb.h"

#include <QScopeGuard>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using store::Connection;
using store::Query;

class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        // testdb::setUp prepares database t_store; on failure its error text becomes the QVERIFY2
        // message.
        QVERIFY2(testdb::setUp(QStringLiteral("t_store"), &error), qPrintable(error));
        // Two member rows: 'kim' with every column set and 'nul' with every column but ID NULL, so
        // the reading tests can check real values and the NULL defaults. The 1899-12-30 date on
        // the work times leaves only a time of day, so asDateTime reads 18:00 back as 0.75.
        testdb::exec(QStringLiteral(
            "INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, "
            "LEVEL_ID)"
            " VALUES ('kim', PASSWORD('pw'), '김철수', 'PC01', 'PC방', '1899-12-30 09:30:00',"
            " '1899-12-30 18:00:00', 4), ('nul', NULL, NULL, NULL, NULL, NULL, NULL, NULL)"));
    }

    // What the server or the client library reports by number reads as a
    // Korean sentence; the library's own text stays as the detail line.
    void failuresSpeakKorean_data()
    {
        QTest::addColumn<QString>("setting"); // "name" or "port": a setting made wrong
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<unsigned int>("code");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("detail");
        // The test method sets the port to 1 for this row, so the connect itself fails before any
        // statement runs.
        QTest::newRow("server away") << "port" << QStringList{QStringLiteral("SELECT 1")} << 2002u
                                     << "데이터베이스 서버에 연결할 수 없습니다. "
                                     << "Can't connect";
        // The program's account hears of a database it may not use, whether
        // there is one of that name or not.
        QTest::newRow("unknown database")
            << "name" << QStringList{QStringLiteral("SELECT 1")} << 1044u
            << "설정 파일(telu-erp.conf)의 name에 적힌 데이터베이스 't_store_nowhere'을(를) 쓸 "
               "수 없습니다."
            << "Access denied for user";
        // REPEAT builds a 4001-character value that the column refuses; the expected detail names
        // SPEND_HIST.
        QTest::newRow("data too long")
            << ""
            << QStringList{QStringLiteral("INSERT INTO sales (SPEND_HIST) VALUES "
                                          "(REPEAT('x', 4001))")}
            << 1406u << "지출내역에 입력한 내용이 너무 길어 저장하지 못했습니다."
            << "Data too long for column 'SPEND_HIST'";
        // A table-level denial and the column-level one in the next row lead to the same sentence
        // under different codes.
        QTest::newRow("denied table")
            << "" << QStringList{QStringLiteral("SELECT * FROM mysql.user")} << 1142u
            << "데이터베이스 계정에 이 작업을 할 권한이 없습니다."
            << "SELECT command denied";
        QTest::newRow("denied column")
            << "" << QStringList{QStringLiteral("SELECT PASSWORD FROM member")} << 1143u
            << "데이터베이스 계정에 이 작업을 할 권한이 없습니다."
            << "SELECT command denied";
        // Both statements run on one connection, so the user variable set by the first still
        // exists for the second, and only the comparison fails. Only the start of the sentence is
        // given because the test checks startsWith.
        QTest::newRow("collations mixed")
            << ""
            << QStringList{QStringLiteral("SET @other = _utf8mb4'kim' COLLATE utf8mb4_unicode_ci"),
                           QStringLiteral("SELECT ID FROM sales WHERE MEMBER_ID = @other")}
            << 1267u << "데이터베이스의 표들이 서로 다른 문자 비교 방식(collation)으로"
            << "Illegal mix of collations";
    }

    void failuresSpeakKorean()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, statements);
        QFETCH(unsigned int, code);
        QFETCH(QString, sentence);
        QFETCH(QString, detail);
        // The settings are copied before any change, and the scope guard puts them back on every
        // exit, including an early return from a failed QCOMPARE, so later tests see the fixture's
        // settings.
        const store::Settings before = store::settings();
        const auto restore = qScopeGuard([&] { store::setSettings(before); });
        store::Settings changed = before;
        // An empty setting leaves the copy unchanged, so those rows fail on a statement and not on
        // the connect.
        if (setting == u"port")
            changed.port = 1;
        else if (setting == u"name")
            changed.name = QStringLiteral("t_store_nowhere");
        store::setSettings(changed);
        Connection c;
        c.configureFromSettings();
        // No explicit open: execute connects on first use, so the port and name rows raise their
        // Failure here too.
        try {
            for (const QString& sql : statements)
                c.execute(sql);
            // Reached only if every statement in the row succeeded.
            QFAIL("the server took every statement");
        } catch (const store::Failure& failure) {
            QCOMPARE(failure.code(), code);
            QVERIFY2(failure.text().startsWith(sentence), qPrintable(failure.text()));
            // The library's own text must follow the sentence on a line of its own, after the
            // server prefix.
            QVERIFY2(failure.text().contains(QStringLiteral("\n(서버: ") + detail),
                     qPrintable(failure.text()));
        }
    }

    // An account with rights on every database hears that there is none of
    // that name.
    void unknownDatabaseNamesTheSetting()
    {
        // serverMessage is called directly with code 1049 and a sample text, since the test
        // account cannot provoke that error.
        const QString text = store::serverMessage(1049, QStringLiteral("Unknown database 'shop'"));
        QVERIFY2(
            text.startsWith(QStringLiteral("설정 파일(telu-erp.conf)의 name에 적힌 데이터베이스 "
                                           "'shop'을(를) 쓸 수 없습니다.")),
            qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\n(서버: Unknown database 'shop')")),
                 qPrintable(text));
    }

    void connectingTwiceKeepsOneConnection()
    {
        Connection c;
        c.configureFromSettings();
        c.open();
        Query q(&c);
        q.setSql(QStringLiteral("SELECT CONNECTION_ID() AS id"));
        q.open();
        // The column is asked for as "ID" although the alias is "id", so the lookup ignores case.
        const QString first = q.asString(QStringLiteral("ID"));
        c.configureFromSettings();
        // Calling configureFromSettings and open again with unchanged settings must keep the
        // session, shown by the same CONNECTION_ID below.
        c.open();
        q.open();
        QCOMPARE(q.asString(QStringLiteral("id")), first);
        QVERIFY(c.isConnected());
    }

    void newSettingClosesAndStatementReconnects()
    {
        Connection c;
        c.configureFromSettings();
        c.open();
        // The value it already has leaves the connection open.
        c.setUserName(testdb::programUser);
        QVERIFY(c.isConnected());
        // A different password closes the connection at once.
        c.setPassword(QStringLiteral("other"));
        QVERIFY(!c.isConnected());
        // With the right password back, the connection stays closed until the Query's open
        // reconnects on its own.
        c.setPassword(testdb::programPassword);
        Query q(&c);
        q.setSql(QStringLiteral("SELECT 1 AS one"));
        q.open();
        QVERIFY(c.isConnected());
        QCOMPARE(q.asInteger(QStringLiteral("ONE")), 1);
    }

    void backslashesAreReadAsTyped()
    {
        Connection c;
        c.configureFromSettings();
        Query q(&c);
        // A quoted text ending in a backslash must not swallow its closing quote.
        q.setSql(QStringLiteral("SELECT %1 AS t")
                     .arg(store::quoted(QStringLiteral("a\\' OR 1=1 -- \\"))));
        q.open();
        QCOMPARE(q.asString(QStringLiteral("t")), QStringLiteral("a\\' OR 1=1 -- \\"));
    }

    void valuesReadByNameAsTextIntegerAndDateTime()
    {
        Connection c;
        c.configureFromSettings();
        Query q(&c);
        q.setSql(QStringLiteral(
            "SELECT ID, NAME, LEVEL_ID, WORK_BEGIN, WORK_END FROM member ORDER BY ID"));
        q.open();
        // ORDER BY ID puts 'kim' first and 'nul' second.
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.asString(QStringLiteral("name")), QStringLiteral("김철수"));
        // Mixed case again: column names match without regard to case.
        QCOMPARE(q.asInteger(QStringLiteral("Level_Id")), 4);
        // WORK_BEGIN at 09:30 comes back as 930 from timeOfDayAsHhmm.
        QCOMPARE(base::timeOfDayAsHhmm(q.asDateTime(QStringLiteral("WORK_BEGIN"))), 930);
        // 18:00 is three quarters of a day, so the value is exactly 0.75.
        QCOMPARE(q.asDateTime(QStringLiteral("WORK_END")), 0.75);
        q.next();
        // NULL columns read as an empty string, 0 and 0.0.
        QCOMPARE(q.asString(QStringLiteral("NAME")), QString());
        QCOMPARE(q.asInteger(QStringLiteral("LEVEL_ID")), 0);
        QCOMPARE(q.asDateTime(QStringLiteral("WORK_BEGIN")), 0.0);
        q.next();
        // Two rows, so the second next moves past the end.
        QVERIFY(q.eof());
        // An unknown column name throws rather than reading as empty.
        QVERIFY_THROWS_EXCEPTION(store::Failure, q.asString(QStringLiteral("NOPE")));
    }

    void datesAndTimesReadAsTextAndDateTime()
    {
        Connection c;
        c.configureFromSettings();
        Query q(&c);
        q.setSql(QStringLiteral("SELECT CAST(20140117 AS DATE) AS d, CAST(093000 AS TIME) AS t, "
                                "CAST('2014-01-17 18:00:00' AS DATETIME) AS dt"));
        q.open();
        QCOMPARE(q.asString(QStringLiteral("d")), QStringLiteral("2014-01-17"));
        QCOMPARE(q.asString(QStringLiteral("t")), QStringLiteral("09:30:00"));
        // 41656 counts days from 1899-12-30, the same day zero whose times of day the member rows
        // store.
        QCOMPARE(q.asDateTime(QStringLiteral("d")), 41656.0);
        // The same day plus 18:00, that is 41656 + 0.75.
        QCOMPARE(q.asDateTime(QStringLiteral("dt")), 41656.75);
        QCOMPARE(base::timeOfDayAsHhmm(q.asDateTime(QStringLiteral("t"))), 930);
    }

    void serverMessageIsRaised()
    {
        Connection c;
        c.configureFromSettings();
        Query q(&c);
        q.setSql(QStringLiteral("SELECT * FROM no_such_table"));
        try {
            q.open();
            QFAIL("no failure raised");
        } catch (const store::Failure& f) {
            QVERIFY2(f.text().contains(QStringLiteral("no_such_table")), qPrintable(f.text()));
        }
        // A server error on a statement leaves the connection open.
        QVERIFY(c.isConnected());
    }

    void lostConnectionIsMadeAgain()
    {
        Connection c;
        c.configureFromSettings();
        Query q(&c);
        // Reads this session's id through q, then kills that session from a separate Connection,
        // so c's session dies without c noticing; returns the killed id.
        const auto killOwnConnection = [&] {
            q.setSql(QStringLiteral("SELECT CONNECTION_ID() AS id"));
            q.open();
            const QString id = q.asString(QStringLiteral("id"));
            Connection killer;
            killer.configureFromSettings();
            killer.execute(QStringLiteral("KILL %1").arg(id));
            return id;
        };
        // A read is sent again on a fresh connection.
        QString id = killOwnConnection();
        // The SELECT is sent again on a new session, so its id differs from the killed one.
        q.open();
        QVERIFY(q.asString(QStringLiteral("id")) != id);
        // The connected-check finds the dead connection and makes a new one.
        id = killOwnConnection();
        // isConnected still reports true after the kill; checkConnected is what finds the dead
        // session and makes a new one.
        QVERIFY(c.isConnected());
        QVERIFY(c.checkConnected());
        q.open();
        QVERIFY(q.asString(QStringLiteral("id")) != id);
        // A write is never sent twice on its own: the caller decides.
        killOwnConnection();
        // DO 1 is sent through execute, the write path, which fails with connectionLost instead of
        // resending and leaves c disconnected.
        q.setSql(QStringLiteral("DO 1"));
        try {
            q.execute();
            QFAIL("no failure raised");
        } catch (const store::Failure& f) {
            QVERIFY2(f.connectionLost(), qPrintable(f.text()));
        }
        QVERIFY(!c.isConnected());
        // Inside a transaction the loss undid the writes: no read is resent.
        c.begin();
        killOwnConnection();
        q.setSql(QStringLiteral("SELECT 1 AS one"));
        // In a transaction the lost session means its writes are gone, so open throws instead of
        // resending, and the transaction is over.
        QVERIFY_THROWS_EXCEPTION(store::Failure, q.open());
        QVERIFY(!c.inTransaction());
    }

    // A host that takes the connection and never greets (a hung server, a
    // firewall that swallows the answer): the connect gives up after its
    // time-out with the event loop running all along.
    void silentHostFailsAndTheLoopRuns()
    {
        // A loopback socket bound with port 0 gets a free port from the kernel, read back with
        // getsockname. Nothing calls accept, so the kernel completes connections into the backlog
        // of 4 but no server greeting ever arrives.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0);
        QVERIFY(::listen(listener, 4) == 0);
        socklen_t length = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length);
        // Closes the listener on every exit, including early returns from failed checks.
        const auto closeListener = qScopeGuard([listener] { ::close(listener); });

        Connection c;
        c.configureFromSettings();
        c.setServer(QStringLiteral("127.0.0.1:%1").arg(ntohs(addr.sin_port)));
        int ticks = 0;
        // A 50 ms timer counts ticks; a count above zero after open fails shows the event loop ran
        // while the connect waited.
        QTimer tick;
        connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(50);
        QVERIFY_THROWS_EXCEPTION(store::Failure, c.open());
        QVERIFY(!c.isConnected());
        QVERIFY(ticks > 0);
    }

    // A name that does not resolve is looked up in the event loop and
    // reported in Korean with the name; the next host of a list still serves.
    void unknownHostNameIsReported()
    {
        Connection c;
        c.configureFromSettings();
        // The port is taken from the configured connection before the server is replaced, so the
        // list below reaches the real database.
        const QString port = QString::number(c.port());
        c.setServer(QStringLiteral("no-such-host.invalid"));
        try {
            c.open();
            QFAIL("connected to a name that does not resolve");
        } catch (const store::Failure& failure) {
            QVERIFY2(failure.text().contains(QStringLiteral("no-such-host.invalid")) &&
                         failure.text().contains(QStringLiteral("찾을 수 없습니다")),
                     qPrintable(failure.text()));
        }
        // The first entry fails to resolve and the second, the test server, connects.
        c.setServer(QStringLiteral("no-such-host.invalid,127.0.0.1:") + port);
        c.open();
        QVERIFY(c.isConnected());
    }

    void hostList_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("hosts");
        // Without a port the default passed to hostList, 3306, is added.
        QTest::newRow("one") << "db1" << QStringList{"db1:3306"};
        // Blanks around entries are trimmed and empty entries dropped.
        QTest::newRow("list with ports and blanks")
            << " db1 , db2:3307,,127.0.0.3 "
            << QStringList{"db1:3306", "db2:3307", "127.0.0.3:3306"};
        // A bare IPv6 address, colons and all, is kept whole as the name and gets the default
        // port.
        QTest::newRow("IPv6 address") << "::1" << QStringList{"::1:3306"};
        // 70000 is above the port range, so it stays part of the name and the default port is
        // added.
        QTest::newRow("port out of range") << "db1:70000" << QStringList{"db1:70000:3306"};
        // An empty string gives no hosts at all.
        QTest::newRow("empty") << "" << QStringList{};
    }

    void hostList()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, hosts);
        QStringList got;
        for (const Connection::Host& h : Connection::hostList(server, 3306))
            got << QStringLiteral("%1:%2").arg(h.name).arg(h.port);
        QCOMPARE(got, hosts);
    }

    void firstHostDownConnectsToTheNext()
    {
        store::Settings settings = store::settings();
        settings.host = QStringLiteral("127.0.0.1:1, 127.0.0.1");
        store::setSettings(settings);
        // Restores through testdb::redirectProgram rather than from a saved copy.
        const auto restore = qScopeGuard([] { testdb::redirectProgram(); });
        Connection c;
        c.configureFromSettings();
        c.open();
        QVERIFY(c.isConnected());
    }

    void everyReadSeesTheLatestWrite()
    {
        // On a cluster the program reads on another node than the one written.
        Connection c;
        c.configureFromSettings();
        Query q(&c);
        for (int i = 0; i < 20; ++i) {
            // Each row is written through testdb::exec, a path separate from c, and read on c
            // straight after; twenty rounds give a lagging node repeated chances to show up.
            testdb::exec(
                QStringLiteral("INSERT INTO work (ID, WORK_NAME) VALUES ('W%1', 'w')").arg(i));
            q.setSql(QStringLiteral("SELECT ID FROM work WHERE ID = 'W%1'").arg(i));
            q.open();
            QCOMPARE(q.recordCount(), 1);
        }
        // Removes the rows so a rerun starts without them.
        testdb::exec(QStringLiteral("DELETE FROM work WHERE ID LIKE 'W%'"));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"

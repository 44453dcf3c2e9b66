#include "entry/SalesStatements.h"
#include "ledger/LedgerStatements.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/Settings.h"
#include "support/CutProxy.h"
#include "support/TestDb.h"

#include <QtTest>

#include <algorithm>

// What someone on the network between the program and its server reads: a
// relay records every byte of a connect under the program's account, a search
// and a save. Under the fixtures' `tls = verify` none of the secrets shows; the
// same work in plain text shows each of them, so the recording is known to
// catch what it looks for.
class TestCapture : public QObject
{
    Q_OBJECT

    static bool contains(const std::vector<char>& bytes, const QByteArray& text)
    {
        return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_capture"), &error), qPrintable(error));
        QVERIFY(store::settings().tls == store::tls::Mode::Verify);
        testdb::exec(QStringLiteral(
            "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', '강남역점');"
            "INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, "
            "LEVEL_ID) VALUES ('kim', '*0', '김철수', 'PC01', 'PC방', '1899-12-30 09:00:00', "
            "'1899-12-30 18:00:00', 4);"
            "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT) VALUES "
            "('PC01', 20240105, 'kim', 1000)"));
    }

    void secretsNeverCrossTheNetwork_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("tls = verify") << true;
        QTest::newRow("plain text, the recorder's own check") << false;
    }

    void secretsNeverCrossTheNetwork()
    {
        QFETCH(bool, encrypted);
        CutProxy relay(testdb::programPort());
        store::Settings settings = store::settings();
        settings.port = relay.port();
        if (!encrypted) {
            settings.tls = store::tls::Mode::Off;
            settings.ca.clear();
        }
        store::setSettings(settings);
        auto restore = qScopeGuard([] { testdb::redirectProgram(); });
        const QString countSql =
            QStringLiteral("SELECT COUNT(*) FROM sales WHERE SALE_AMT = 987654321");
        const int before = testdb::value(countSql).toInt();
        relay.startRecording();

        store::Connection c;
        c.configureFromSettings();
        c.open();
        store::Query search(&c);
        search.setSql(
            ledger::makeSelQuery(QStringLiteral("PC"), QStringLiteral("20240105"), QString()));
        search.open();
        QCOMPARE(search.recordCount(), 1);
        QCOMPARE(search.asString(QStringLiteral("WORK_NAME")), QStringLiteral("강남역점"));
        entry::SalesValues save;
        save.workId = QStringLiteral("PC01");
        save.saleDate = QDate(2024, 1, 6);
        save.beginTime = QStringLiteral("0900");
        save.endTime = QStringLiteral("1800");
        save.memberId = QStringLiteral("kim");
        save.saleAmt = QStringLiteral("987654321");
        store::Query write(&c);
        write.setSql(entry::salesInsertSql(save, QDate(2024, 1, 6)));
        write.execute();
        c.close();
        QCOMPARE(testdb::value(countSql).toInt(), before + 1);

        const std::vector<char> bytes = relay.recorded();
        QVERIFY(bytes.size() > 1000);
        QCOMPARE(contains(bytes, testdb::programPassword.toUtf8()), false);
        // The native password exchange never sends the password itself: the
        // account's name is the plain-text case's proof of reading the login.
        QCOMPARE(contains(bytes, testdb::programUser.toUtf8()), !encrypted);
        QCOMPARE(contains(bytes, QByteArray("강남")), !encrypted);
        QCOMPARE(contains(bytes, QByteArray("987654321")), !encrypted);
    }
};

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"

#include "entry/SalesDialogs.h"
#include "entry/SpendListDriver.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/Settings.h"
#include "support/TestDb.h"

#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>

// A node of the cluster dies under the program: it goes on with the next
// host of its list, and the write that was under way lands once.
namespace {

bool cluster(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(TELU_SOURCE_DIR "/scripts/cluster.sh"),
            QStringList{args.value(0), qEnvironmentVariable("TELU_TEST_CLUSTER")} + args.mid(1));
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestCluster : public QObject
{
    Q_OBJECT

    TForm_Sales* dlg = nullptr;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_cluster"), &error), qPrintable(error));
        testdb::exec(QStringLiteral(
            "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', 'PC방 강남');"
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('staff01', '김직원', "
            "'PC01', 5);"));
        // Node 3 first, node 2 when it does not answer; the other tests of
        // the run use nodes 1 and 2 only.
        store::Settings settings = store::settings();
        settings.host = QStringLiteral("127.0.0.1:%1,127.0.0.1:%2")
                            .arg(testdb::nodePort(3))
                            .arg(testdb::nodePort(2));
        store::setSettings(settings);
        dlg = salesdialogs::create();
    }

    void cleanupTestCase()
    {
        salesdialogs::destroy();
        QVERIFY(cluster({QStringLiteral("restart"), QStringLiteral("3")}));
    }

    // The program's node hangs mid-statement (a powered-off host, a pulled
    // cable): the statement fails as a lost connection once the server has
    // been silent for the settings' timeout, and the next action goes on to
    // the next host of the list.
    void nodeHangsThenTheNextActionTakesTheNextHost()
    {
        store::Settings settings = store::settings();
        const auto restore = qScopeGuard([settings] { store::setSettings(settings); });
        settings.timeout = 2;
        store::setSettings(settings);
        store::Connection connection;
        connection.configureFromSettings();
        store::Query query(&connection);
        query.setSql(QStringLiteral("SELECT @@port AS PORT"));
        query.open();
        QCOMPARE(query.asInteger(QStringLiteral("PORT")), int(testdb::nodePort(3)));

        QVERIFY(cluster({QStringLiteral("pause"), QStringLiteral("3")}));
        const auto resume = qScopeGuard([] {
            QVERIFY(cluster({QStringLiteral("resume"), QStringLiteral("3")}));
            QVERIFY(cluster({QStringLiteral("restart"), QStringLiteral("3")}));
        });
        try {
            query.open();
            QFAIL("a hung node answered");
        } catch (const store::Failure& failure) {
            QVERIFY2(failure.connectionLost(), qPrintable(failure.text()));
        }
        // Node 2 answers once the cluster has given up on node 3, which
        // takes it a few seconds: the usual timeout.
        settings.timeout = 30;
        store::setSettings(settings);
        query.open();
        QCOMPARE(query.asInteger(QStringLiteral("PORT")), int(testdb::nodePort(2)));
    }

    void nodeKilledDuringASaveThenTheNextHostTakesIt()
    {
        salesdialogs::open(dlg, QString());
        dlg->RzMaskEdit_CardAmt->setText(QStringLiteral("4242"));
        spendlines::edit(dlg, {{1, {"water", "80", ""}}, {2, {"tissue", "20", ""}}});
        int kills = 1;
        dlg->recordWriter().beforeCommit = [&] {
            if (kills-- > 0)
                QVERIFY(cluster({QStringLiteral("kill"), QStringLiteral("3")}));
        };
        dlg->RzBitBtn1Click();
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(dlg->recordWriter().reconnects(), 1);
        // Read on node 1: one record, its two lines.
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales WHERE CARD_AMT = 4242")),
                 QStringLiteral("1"));
        QCOMPARE(testdb::value(QStringLiteral(
                     "SELECT GROUP_CONCAT(s.SPEND_CONTENT ORDER BY s.ID) FROM spend s JOIN sales "
                     "r ON r.ID = s.SALES_ID WHERE r.CARD_AMT = 4242")),
                 QStringLiteral("water,tissue"));
    }
};

QTEST_MAIN(TestCluster)
#include "tst_cluster.moc"

#include "app/WaitPanel.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/Retry.h"
#include "store/ServerWait.h"
#include "store/Settings.h"
#include "support/OpenSalesPages.h"
#include "support/OwnServer.h"
#include "support/TestDb.h"
#include "widgets/StringGrid.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <errmsg.h>
#include <functional>

// The program waits on a server that hangs, goes silent or holds a lock: the
// event loop keeps running meanwhile, the wait panel comes up and cancels,
// and every wait ends. These tests stop their server (SIGSTOP), so they run
// one of their own.
namespace {

const QString serverDir = QDir::cleanPath(QStringLiteral(TELU_TEST_DB_DIR "/../waitdb"));

// Counts the turns of the event loop while a piece of work waits.
struct LoopWatch
{
    QTimer timer;
    int ticks = 0;
    LoopWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++ticks; });
        timer.start(20);
    }
};

// Runs `work` and gives the failure it raised; a null failure when none.
std::optional<store::Failure> failureOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const store::Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

void setTimeout(int seconds)
{
    store::Settings settings = store::settings();
    settings.timeout = seconds;
    store::setSettings(settings);
}

} // namespace

class TestWaits : public QObject
{
    Q_OBJECT

    WaitPanel* m_panel = nullptr;

    // Presses the panel's 취소 as soon as it shows; its activity is kept in
    // the panel's property "said".
    void cancelWhenShown()
    {
        auto* poll = new QTimer(m_panel);
        QObject::connect(poll, &QTimer::timeout, m_panel, [this, poll] {
            if (!m_panel->isVisible())
                return;
            m_panel->setProperty("said", m_panel->activityLabel->text());
            poll->stop();
            poll->deleteLater();
            QTest::mouseClick(m_panel->cancelButton, Qt::LeftButton);
        });
        poll->start(10);
    }

private slots:
    void initTestCase()
    {
        testdb::useServer(serverDir);
        QVERIFY(ownserver::start(serverDir));
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_waits"), &error), qPrintable(error));
        testdb::exec(QStringLiteral(
            "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', 'PC방 강남');"
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('staff01', '김직원', "
            "'PC01', 5);"
            "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT) VALUES "
            "('PC01', 20141117, 'staff01', 10), ('PC01', 20141118, 'staff01', 20)"));
        m_panel = new WaitPanel;
        store::setWaitView(m_panel);
    }

    void init()
    {
        ownserver::resume(serverDir);
        setTimeout(30);
    }

    void cleanupTestCase()
    {
        store::setWaitView(nullptr);
        delete m_panel;
        ownserver::resume(serverDir);
        ownserver::runDbScript({QStringLiteral("stop"), serverDir});
    }

    // A search while the server hangs: the window's loop runs, the panel says
    // what waits, 취소 gives control back with the list emptied, and once the
    // server is back the next search lists.
    void searchOnAHungServerIsCancelledAndTheNextOneLists()
    {
        OpenSalesPages fixture;
        SalesListPage* page = fixture.pages->total;
        fixture.pages->ledger->search(page);
        QCOMPARE(page->grid->rowCount(), 4);

        ownserver::pause(serverDir);
        auto resume = qScopeGuard([] { ownserver::resume(serverDir); });
        LoopWatch watch;
        cancelWhenShown();
        const auto failure = failureOf([&] { fixture.pages->ledger->search(page); });
        QVERIFY(failure);
        QCOMPARE(failure->code(), store::wait::cancelledCode);
        QCOMPARE(m_panel->property("said").toString(), QStringLiteral("조회 중"));
        QVERIFY(watch.ticks > 0);
        QVERIFY(!m_panel->isVisible());
        QCOMPARE(page->grid->rowCount(), 2);
        QCOMPARE(page->grid->cell(1, 1), QString());

        resume.dismiss();
        ownserver::resume(serverDir);
        fixture.pages->ledger->search(page);
        QCOMPARE(page->grid->rowCount(), 4);
    }

    // A cancelled statement is stopped on the server too, on a connection of
    // its own: the query does not run on to its end.
    void cancelStopsTheStatementOnTheServer()
    {
        store::Connection connection;
        connection.configureFromSettings();
        connection.open();
        store::Query query(&connection);
        query.setSql(QStringLiteral("SELECT SLEEP(60) AS SLEPT"));
        cancelWhenShown();
        const auto failure = failureOf([&] { query.open(); });
        QVERIFY(failure);
        QCOMPARE(failure->code(), store::wait::cancelledCode);
        QVERIFY(!connection.isConnected());
        QTRY_COMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM "
                                                  "information_schema.PROCESSLIST WHERE INFO "
                                                  "LIKE 'SELECT SLEEP(60)%'")),
                     QStringLiteral("0"));
    }

    // A server that sends nothing for the settings' timeout: the statement
    // fails as a lost connection with a message in Korean, and the next
    // statement, with the server back, runs on a fresh connection.
    void silentServerIsALostConnection()
    {
        setTimeout(1);
        store::Connection connection;
        connection.configureFromSettings();
        connection.open();
        store::Query query(&connection);
        query.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM sales"));
        ownserver::pause(serverDir);
        auto resume = qScopeGuard([] { ownserver::resume(serverDir); });
        LoopWatch watch;
        const auto failure = failureOf([&] { query.open(); });
        QVERIFY(failure);
        QVERIFY(failure->connectionLost());
        QVERIFY2(failure->text().contains(QStringLiteral("응답하지 않아")),
                 qPrintable(failure->text()));
        QVERIFY(watch.ticks > 0);
        QVERIFY(!connection.isConnected());

        resume.dismiss();
        ownserver::resume(serverDir);
        query.open();
        QCOMPARE(query.asString(QStringLiteral("N")), QStringLiteral("2"));
    }

    // A row another client keeps locked: the session gives up on the lock
    // after five seconds instead of fifty, the write is tried again within
    // its budget, and the user reads what happened in Korean. The window's
    // loop runs all the while.
    void heldRowLockEndsInAKoreanMessage()
    {
        store::Connection holder;
        holder.configureFromSettings();
        holder.begin();
        holder.execute(QStringLiteral("SELECT * FROM sales WHERE SALE_AMT = 10 FOR UPDATE"));
        auto release = qScopeGuard([&] { holder.rollback(); });

        store::Connection writer;
        writer.configureFromSettings();
        LoopWatch watch;
        const auto failure = failureOf([&] {
            store::retryConflicts([&] {
                writer.execute(QStringLiteral("UPDATE sales SET CASH_AMT = 1 WHERE SALE_AMT = 10"));
            });
        });
        QVERIFY(failure);
        QVERIFY(failure->conflict());
        QVERIFY2(failure->text().startsWith(QStringLiteral("다른 사용자가 같은 기록을")),
                 qPrintable(failure->text()));
        QVERIFY(watch.ticks > 0);
    }

    // Nothing starts a second statement while one waits.
    void noStatementInsideAWait()
    {
        store::Connection connection;
        connection.configureFromSettings();
        connection.open();
        store::Connection other;
        other.configureFromSettings();
        other.open();
        store::Query query(&connection);
        query.setSql(QStringLiteral("SELECT SLEEP(1) AS SLEPT"));
        std::optional<store::Failure> inner;
        QTimer::singleShot(
            100, [&] { inner = failureOf([&] { other.execute(QStringLiteral("DO 1")); }); });
        query.open();
        QVERIFY(inner);
        QVERIFY(inner->text().contains(QStringLiteral("기다리는 중")));
    }
};

QTEST_MAIN(TestWaits)
#include "tst_waits.moc"

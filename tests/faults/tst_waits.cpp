#include "app/WaitPanel.h"
#include "entry/SalesDialogs.h"
#include "entry/TForm_Sales.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "overview/MonthOverview.h"
#include "overview/OverviewBoard.h"
#include "overview/OverviewPage.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/Retry.h"
#include "store/ServerWait.h"
#include "store/Settings.h"
#include "support/CutProxy.h"
#include "support/OpenSalesPages.h"
#include "support/OwnServer.h"
#include "support/TestDb.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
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

    // A network that swallows everything (a firewall, a pulled cable), met
    // by an idle connection or in the middle of a long answer. Idle: the
    // check of the connection finds no answer within its bound, nor does a
    // new connect, and the search says so. Midway: the read ends as a lost
    // connection after the timeout and the list half read ends empty. Once
    // the network is back the next search lists.
    void blackHoleEndsAsALostConnection_data()
    {
        QTest::addColumn<bool>("midway");
        QTest::newRow("while idle") << false;
        QTest::newRow("in the middle of an answer") << true;
    }

    void blackHoleEndsAsALostConnection()
    {
        QFETCH(bool, midway);
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, SPEND_HIST) SELECT "
            "'PC01', 20141119, 'staff01', seq, REPEAT('x', 200) FROM seq_1_to_3000"));
        const auto clean = qScopeGuard(
            [] { testdb::exec(QStringLiteral("DELETE FROM sales WHERE SALE_DATE = 20141119")); });
        setTimeout(1);
        CutProxy proxy(testdb::port());
        store::Settings settings = store::settings();
        const auto restore = qScopeGuard([settings] { store::setSettings(settings); });
        settings.port = proxy.port();
        store::setSettings(settings);
        OpenSalesPages fixture;
        SalesListPage* page = fixture.pages->total;
        if (midway)
            proxy.arm(CutProxy::Cut::HoldMidway);
        else
            proxy.setHolding(true);
        LoopWatch watch;
        const auto failure = failureOf([&] { fixture.pages->ledger->search(page); });
        if (midway) {
            QVERIFY(failure);
            QVERIFY2(failure->connectionLost(), qPrintable(failure->text()));
        } else {
            QVERIFY(!failure);
            QCOMPARE(fixture.status.text(), QStringLiteral("Error of DB Connection."));
        }
        QVERIFY(watch.ticks > 0);
        QCOMPARE(page->grid->rowCount(), 2);

        proxy.setHolding(false);
        setTimeout(30);
        fixture.pages->ledger->search(page);
        const int records = testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt();
        QCOMPARE(page->grid->rowCount(), 1 + records + 1);
    }

    // A delete whose server hangs once the user said OK: 취소 leaves the list
    // and its ticks as a failed delete does, and once the server is back the
    // next search shows whatever it did with the statement it had received.
    void cancelledDeleteLeavesTheList()
    {
        OpenSalesPages fixture;
        SalesListPage* page = fixture.pages->total;
        fixture.pages->ledger->search(page);
        const int rows = page->grid->rowCount();
        page->grid->setCheckBoxState(0, 1, true);
        auto resume = qScopeGuard([] { ownserver::resume(serverDir); });
        // The question is answered with the server stopped behind it.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            answer.stop();
            ownserver::pause(serverDir);
            box->button(QMessageBox::Ok)->click();
        });
        answer.start(10);
        cancelWhenShown();
        const auto failure = failureOf([&] { fixture.pages->ledger->deleteTicked(page); });
        QVERIFY(failure);
        QCOMPARE(failure->code(), store::wait::cancelledCode);
        QCOMPARE(m_panel->property("said").toString(), QStringLiteral("삭제 중"));
        QCOMPARE(page->grid->rowCount(), rows);
        bool ticked = false;
        QVERIFY(page->grid->getCheckBoxState(0, 1, &ticked) && ticked);

        resume.dismiss();
        ownserver::resume(serverDir);
        fixture.pages->ledger->search(page);
        const int records = testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt();
        QCOMPARE(page->grid->rowCount(), 1 + records + 1);
        testdb::exec(QStringLiteral("DELETE FROM sales; INSERT INTO sales (WORK_ID, SALE_DATE, "
                                    "MEMBER_ID, SALE_AMT) VALUES ('PC01', 20141117, 'staff01', "
                                    "10), ('PC01', 20141118, 'staff01', 20)"));
    }

    // A save whose COMMIT waits on a server that hangs: 취소 keeps the dialog
    // and its record; the next OK, with the server back, settles the cut
    // save first: the record is there once.
    void cancelledSaveIsSettledOnTheNextOk()
    {
        TForm_Sales* dlg = salesdialogs::create();
        const auto destroy = qScopeGuard([] { salesdialogs::destroy(); });
        salesdialogs::open(dlg, QString());
        dlg->RzMaskEdit_CardAmt->setText(QStringLiteral("777"));
        auto resume = qScopeGuard([] { ownserver::resume(serverDir); });
        int pauses = 1;
        dlg->recordWriter().beforeCommit = [&pauses] {
            if (pauses-- > 0)
                ownserver::pause(serverDir);
        };
        cancelWhenShown();
        const auto failure = failureOf([&] { dlg->RzBitBtn1Click(); });
        QVERIFY(failure);
        QCOMPARE(failure->code(), store::wait::cancelledCode);
        QCOMPARE(m_panel->property("said").toString(), QStringLiteral("저장 중"));
        QVERIFY(dlg->isVisible());

        resume.dismiss();
        ownserver::resume(serverDir);
        dlg->RzBitBtn1Click();
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(testdb::value(QStringLiteral("SELECT COUNT(*) FROM sales WHERE CARD_AMT = 777")),
                 QStringLiteral("1"));
        testdb::exec(QStringLiteral("DELETE FROM sales WHERE CARD_AMT = 777"));
    }

    // A refresh of the overview while the server hangs: 취소 leaves the month
    // shown, with its fields back on it.
    void cancelledOverviewKeepsItsMonth()
    {
        OpenConnection open;
        QWidget* w = &open.window;
        overview::OverviewBoard board(&open.connection, &open.query, &open.status,
                                      {w, w, w, w, w, w});
        overview::OverviewPage* page = board.pages()[0];
        page->setMonth(QDate(2014, 11, 1));
        board.refresh(page);
        QCOMPARE(page->overview().total.records, 2);

        page->setMonth(QDate(2015, 1, 1));
        ownserver::pause(serverDir);
        auto resume = qScopeGuard([] { ownserver::resume(serverDir); });
        cancelWhenShown();
        const auto failure = failureOf([&] { board.refresh(page); });
        QVERIFY(failure);
        QCOMPARE(failure->code(), store::wait::cancelledCode);
        QCOMPARE(page->overview().month, QDate(2014, 11, 1));
        QCOMPARE(page->month(), QDate(2014, 11, 1));
        QCOMPARE(page->overview().total.records, 2);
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

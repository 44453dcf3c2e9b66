#include "entry/SalesDialogs.h"
#include "entry/SpendListDriver.h"
#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "overview/MonthOverview.h"
#include "overview/OverviewBoard.h"
#include "overview/OverviewPage.h"
#include "signin/TForm_Login.h"
#include "store/Busy.h"
#include "store/Connection.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/Settings.h"
#include "support/CutProxy.h"
#include "support/Modal.h"
#include "support/ModalAnswer.h"
#include "support/OpenSalesPages.h"
#include "support/OwnServer.h"
#include "support/TestDb.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// What the program meets when its server goes away: killed and started again,
// a lost COMMIT answer, a deadlock. These tests kill their server, so they
// run one of their own rather than the one the other test programs share.
namespace {

const QString serverDir = QDir::cleanPath(QStringLiteral(TELU_TEST_DB_DIR "/../faultdb"));

bool serverAnswers()
{
    return ownserver::answers();
}

void killServer()
{
    ownserver::kill(serverDir);
}

bool startServer()
{
    return ownserver::start(serverDir);
}

QString count(const QString& table)
{
    return testdb::value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

    TForm_Sales* dlg = nullptr;

    void open(const QString& id) { salesdialogs::open(dlg, id); }

    // A new record with two expense lines, ready for OK, in a dialog shown
    // for it.
    void fillNewRecord(TForm_Sales* dialog = nullptr, const QString& cash = QStringLiteral("300"))
    {
        dialog = dialog ? dialog : dlg;
        salesdialogs::open(dialog, QString());
        typeNewRecord(dialog, cash);
    }

    void typeNewRecord(TForm_Sales* dialog, const QString& cash)
    {
        dialog->RzMaskEdit_CardAmt->setText(QStringLiteral("700"));
        dialog->RzMaskEdit_CashAmt->setText(cash);
        spendlines::edit(dialog, {{1, {"water", "80", ""}}, {2, {"tissue", "20", ""}}});
    }

    QString storedRecord()
    {
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT, CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT) VALUES ('PC01', "
            "20141117, '09:00:00', '18:00:00', 'staff01', 10, 10, 0, 0, 'old/', 1, 9)"));
        const QString id = testdb::value(QStringLiteral("SELECT MAX(ID) FROM sales"));
        testdb::exec(QStringLiteral("INSERT INTO spend (SALES_ID, SPEND_CONTENT, SPEND_AMT) "
                                    "VALUES (%1, 'old', 1)")
                         .arg(id));
        return id;
    }

    // Presses OK; the failure it raised, if any.
    QString pressOk(TForm_Sales* dialog = nullptr)
    {
        try {
            (dialog ? dialog : dlg)->RzBitBtn1Click();
        } catch (const store::Failure& failure) {
            return failure.text();
        }
        return QString();
    }

    // A new record saved while its COMMIT is cut off and the server stays
    // away: the dialog says so, keeps the record, and the user cancels it.
    void leaveASaveUnsettled(CutProxy& proxy, CutProxy::Cut cut)
    {
        fillNewRecord();
        int cuts = 1;
        dlg->recordWriter().beforeCommit = [&] {
            if (cuts-- > 0) {
                proxy.arm(cut);
                proxy.setRefusing(true);
            }
        };
        const QString message = pressOk();
        dlg->recordWriter().beforeCommit = nullptr;
        QVERIFY2(message.startsWith(QStringLiteral("데이터베이스 서버에 연결할 수 없습니다")),
                 qPrintable(message));
        QVERIFY(dlg->isVisible());
        QVERIFY(QFile::exists(salesdialogs::unsettledPath()));
        dlg->RzBitBtn2Click();
        QCOMPARE(dlg->result(), 2);
    }

    QString linesOf(const QString& cash)
    {
        return testdb::value(QStringLiteral("SELECT GROUP_CONCAT(s.SPEND_CONTENT ORDER BY s.ID) "
                                            "FROM spend s JOIN sales r ON r.ID = s.SALES_ID "
                                            "WHERE r.CASH_AMT = %1")
                                 .arg(cash));
    }

    // Through a relay. The relay cuts by what it reads in the traffic (a
    // ping, the size of an answer): the program's link through it is plain
    // text, which loopback allows. The encrypted link, also through a relay,
    // has tests of its own (tst_tls, tst_capture).
    void redirectTo(unsigned int port)
    {
        store::Settings settings = store::settings();
        settings.port = port;
        settings.tls = store::tls::Mode::Off;
        settings.ca.clear();
        store::setSettings(settings);
    }

private slots:
    void initTestCase()
    {
        testdb::useServer(serverDir);
        QVERIFY(startServer());
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_faults"), &error), qPrintable(error));
        testdb::exec(QStringLiteral(
            "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', 'PC방 강남');"
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('staff01', '김직원', "
            "'PC01', 5);"));
        dlg = salesdialogs::create();
    }

    void init()
    {
        QVERIFY(serverAnswers() || startServer());
        testdb::redirectProgram();
        dlg->recordWriter().beforeCommit = nullptr;
        store::setBusyHook(nullptr);
        testdb::exec(QStringLiteral("DELETE FROM spend; DELETE FROM sales;"));
    }

    void cleanupTestCase()
    {
        salesdialogs::destroy();
        ownserver::runDbScript({QStringLiteral("stop"), serverDir});
    }

    void saveWithTheServerKilledDuringItIsWrittenOnceItIsBack()
    {
        fillNewRecord();
        int kills = 1;
        dlg->recordWriter().beforeCommit = [&] {
            if (kills-- > 0)
                killServer();
        };
        const QString message = pressOk();
        QVERIFY2(!message.isEmpty(), "a save that cannot reach the server must say so");
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->RzMaskEdit_CardAmt->text(), QStringLiteral("700"));
        QCOMPARE(dlg->RzEdit_SpendHist->text(), QStringLiteral("water/tissue/"));

        QVERIFY(startServer());
        QCOMPARE(count(QStringLiteral("sales")), QStringLiteral("0"));
        QCOMPARE(pressOk(), QString());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(count(QStringLiteral("sales")), QStringLiteral("1"));
        QCOMPARE(testdb::value(QStringLiteral(
                     "SELECT GROUP_CONCAT(s.SPEND_CONTENT ORDER BY s.ID) FROM spend s JOIN sales "
                     "r ON r.ID = s.SALES_ID WHERE r.SALE_AMT = 1000")),
                 QStringLiteral("water,tissue"));
    }

    void dialogWorksAgainAfterARestartWhileItWasOpen()
    {
        const QString id = storedRecord();
        open(id);
        killServer();
        QVERIFY(startServer());
        // The workplace list, the staff check and the save, in the same showing.
        dlg->RzComboBox_Work->clear();
        dlg->SetComboBox_Work();
        QCOMPARE(dlg->RzComboBox_Work->count(), 2);
        dlg->RzComboBox_Work->setCurrentIndex(1);
        QVERIFY(dlg->isMember());
        dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("5"));
        QCOMPARE(pressOk(), QString());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(testdb::value(QStringLiteral("SELECT CASH_AMT FROM sales WHERE ID = %1").arg(id)),
                 QStringLiteral("5"));
    }

    void searchCutMidwayLeavesTheListEmpty()
    {
        testdb::exec(QStringLiteral(
            "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, CARD_AMT) SELECT 'PC01', "
            "20141117, 'staff01', seq, seq FROM seq_1_to_5000"));
        CutProxy proxy(testdb::port());
        redirectTo(proxy.port());
        OpenSalesPages pages;
        SalesListPage* total = pages.pages->total;
        pages.pages->ledger->search(total);
        QCOMPARE(total->grid->rowCount(), 5002);

        // The answer stops after its first rows: the failure is raised and
        // the list holds neither those rows nor the ones listed before.
        proxy.arm(CutProxy::Cut::AnswerMidway);
        QVERIFY_THROWS_EXCEPTION(store::Failure, pages.pages->ledger->search(total));
        QVERIFY(total->grid->rowCount() <= 2);
        QCOMPARE(total->grid->cell(1, 1), QString());
        QCOMPARE(total->grid->cell(7, 1), QString());
    }

    void listAndDeleteWorkAgainAfterARestart()
    {
        // Enough rows that listing them outlasts the kill below by far, on
        // any machine: 30,000 were once listed before it came.
        const int records = 200000;
        testdb::exec(
            QStringLiteral("INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, CARD_AMT) "
                           "SELECT 'PC01', 20141117, 'staff01', seq, seq FROM seq_1_to_%1")
                .arg(records));
        OpenSalesPages pages;
        SalesLedger& ledger = *pages.pages->ledger;
        SalesListPage* total = pages.pages->total;

        // Killed while the rows stream in: the failure is shown (here: raised) and
        // the list is left empty, not half filled.
        std::thread killer;
        static std::function<void()> onBusy;
        onBusy = [&] {
            if (!killer.joinable())
                killer = std::thread([] {
                    QThread::msleep(30);
                    killServer();
                });
        };
        store::setBusyHook([](bool busy) {
            if (busy && onBusy)
                onBusy();
        });
        const auto joined = qScopeGuard([&] {
            if (killer.joinable())
                killer.join();
            store::setBusyHook(nullptr);
        });
        QVERIFY_THROWS_EXCEPTION(store::Failure, ledger.search(total));
        killer.join();
        store::setBusyHook(nullptr);
        QVERIFY(total->grid->rowCount() <= 2);
        QCOMPARE(total->grid->cell(1, 1), QString());

        // Back: the same window lists again.
        QVERIFY(startServer());
        ledger.search(total);
        QCOMPARE(total->grid->rowCount(), records + 2);

        // Restarted while idle: search and delete need no restart of the program.
        killServer();
        QVERIFY(startServer());
        total->grid->setCheckBoxState(0, 1, true);
        total->grid->setCheckBoxState(0, 2, true);
        ModalAnswer answer(QMessageBox::Ok);
        ledger.deleteTicked(total);
        QVERIFY(answer.shown());
        QCOMPARE(count(QStringLiteral("sales")), QString::number(records - 2));
        QCOMPARE(total->grid->rowCount(), records);
    }

    // The server gone while the page still holds its connection: the search
    // says so in the status pane and keeps the rows, as when it was never
    // reached.
    void serverGoneSinceTheLastSearchIsReported()
    {
        testdb::exec(QStringLiteral("INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, "
                                    "CARD_AMT) VALUES ('PC01', 20141117, 'staff01', 5, 5)"));
        OpenSalesPages pages;
        SalesListPage* total = pages.pages->total;
        pages.pages->ledger->search(total);
        QCOMPARE(total->grid->rowCount(), 3);
        killServer();
        pages.pages->ledger->search(total);
        QCOMPARE(pages.status.text(), QStringLiteral("Error of DB Connection."));
        QCOMPARE(total->grid->rowCount(), 3);
        QCOMPARE(total->grid->cell(7, 1), QStringLiteral("5"));
    }

    // The overview reads its month on the main window's connection: a server
    // restarted while idle needs no restart of the program, one that is gone
    // is reported, and one killed during the read leaves the month shown.
    void overviewAcrossARestart()
    {
        const auto addRecord = [] {
            testdb::exec(QStringLiteral(
                "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, CARD_AMT) "
                "VALUES ('PC01', CURDATE(), 'staff01', 7, 7)"));
        };
        const auto records = [](const overview::OverviewPage* page) {
            return page->overview().total.records;
        };
        addRecord();
        OpenConnection open;
        QLabel& status = open.status;
        QWidget* w = &open.window;
        overview::OverviewBoard board(&open.connection, &open.query, &status, {w, w, w, w, w, w});
        overview::OverviewPage* page = board.pages()[0];
        board.refresh(page);
        QCOMPARE(records(page), 1);

        killServer();
        QVERIFY(startServer());
        addRecord();
        board.refresh(page);
        QCOMPARE(records(page), 2);
        QCOMPARE(status.text(), QString());

        killServer();
        board.refresh(page);
        QCOMPARE(status.text(), QStringLiteral("Error of DB Connection."));
        QCOMPARE(records(page), 2);

        QVERIFY(startServer());
        addRecord();
        // The busy scopes: the refresh as a whole, the connect again after
        // the restart, then the read itself.
        static int scopes;
        scopes = 0;
        store::setBusyHook([](bool busy) {
            if (busy && ++scopes == 3)
                killServer();
        });
        QVERIFY_THROWS_EXCEPTION(store::Failure, board.refresh(page));
        store::setBusyHook(nullptr);
        QCOMPARE(records(page), 2);
        QCOMPARE(page->overview().workplaces.size(), 1);

        QVERIFY(startServer());
        board.refresh(page);
        QCOMPARE(status.text(), QString());
        QCOMPARE(records(page), 3);
    }

    void conflictIsRunAgainAndSavedOnce()
    {
        const QString id = storedRecord();
        const QString other = storedRecord();
        testdb::exec(QStringLiteral("INSERT INTO spend (SALES_ID, SPEND_CONTENT, SPEND_AMT) "
                                    "SELECT %1, 'heavy', seq FROM seq_1_to_20")
                         .arg(other));
        const QString line =
            testdb::value(QStringLiteral("SELECT ID FROM spend WHERE SALES_ID = %1").arg(id));
        open(id);
        spendlines::edit(dlg, {{1, {"changed", "2", ""}}});

        // Another client takes the expense line first and then wants the
        // record that the dialog holds: a deadlock, in which the server undoes
        // the lighter transaction, the dialog's.
        store::Connection rival;
        rival.configureFromSettings();
        rival.begin();
        rival.execute(
            QStringLiteral("UPDATE spend SET SPEND_AMT = SPEND_AMT + 1 WHERE SALES_ID = %1")
                .arg(other));
        rival.execute(QStringLiteral("UPDATE spend SET SPEND_AMT = 5 WHERE ID = %1").arg(line));
        std::thread rivalWrite([&] {
            QThread::msleep(500);
            rival.execute(QStringLiteral("UPDATE sales SET ETC_AMT = 77 WHERE ID = %1").arg(id));
            rival.commit();
        });
        dlg->RzMaskEdit_EtcAmt->setText(QStringLiteral("3"));
        const QString message = pressOk();
        rivalWrite.join();
        QCOMPARE(message, QString());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(dlg->recordWriter().conflictRetries(), 1);
        // The dialog wrote last, once.
        QCOMPARE(testdb::value(QStringLiteral("SELECT CONCAT(ETC_AMT, '|', SPEND_HIST) FROM sales "
                                              "WHERE ID = %1")
                                   .arg(id)),
                 QStringLiteral("3|changed/"));
        QCOMPARE(testdb::value(QStringLiteral("SELECT CONCAT(SPEND_CONTENT, SPEND_AMT) FROM spend "
                                              "WHERE SALES_ID = %1")
                                   .arg(id)),
                 QStringLiteral("changed2"));
    }

    void lostCommitIsSettledByTheIds_data()
    {
        QTest::addColumn<bool>("newRecord");
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("serverAway"); // unreachable until a second OK
        QTest::addColumn<bool>("changed");    // the user changes the record before it
        const int answer = int(CutProxy::Cut::AnswerOfNextRequest);
        const int request = int(CutProxy::Cut::NextRequest);
        QTest::newRow("new, answer lost") << true << answer << false << false;
        QTest::newRow("new, COMMIT lost") << true << request << false << false;
        QTest::newRow("new, answer lost, server away") << true << answer << true << false;
        QTest::newRow("new, COMMIT lost, server away") << true << request << true << false;
        QTest::newRow("new, answer lost, changed meanwhile") << true << answer << true << true;
        QTest::newRow("new, COMMIT lost, changed meanwhile") << true << request << true << true;
        QTest::newRow("existing, answer lost") << false << answer << false << false;
        QTest::newRow("existing, answer lost, server away") << false << answer << true << false;
        QTest::newRow("existing, COMMIT lost, server away") << false << request << true << false;
        QTest::newRow("existing, answer lost, changed meanwhile")
            << false << answer << true << true;
    }

    void lostCommitIsSettledByTheIds()
    {
        QFETCH(bool, newRecord);
        QFETCH(int, cut);
        QFETCH(bool, serverAway);
        QFETCH(bool, changed);
        const QString existing = newRecord ? QString() : storedRecord();
        CutProxy proxy(testdb::port());
        redirectTo(proxy.port());
        if (newRecord) {
            fillNewRecord();
        } else {
            open(existing);
            // A line added to a stored record: its id tells whether it landed.
            spendlines::edit(dlg, {{2, {"added", "3", ""}}});
        }
        int cuts = 1;
        dlg->recordWriter().beforeCommit = [&] {
            if (cuts-- > 0) {
                proxy.arm(CutProxy::Cut(cut));
                proxy.setRefusing(serverAway);
            }
        };
        const QString message = pressOk();
        if (serverAway) {
            QVERIFY2(!message.isEmpty(), "an unsettled save must say so");
            QVERIFY(dlg->isVisible());
            if (changed) {
                dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("1"));
                // The expense list of a stored record loads its lines from
                // the server, which is away: only a new record's can change.
                if (newRecord)
                    spendlines::edit(dlg, {{1, {"cup", "5", ""}}, {2, {"", "", ""}}});
            }
            proxy.setRefusing(false);
            QCOMPARE(pressOk(), QString());
        } else {
            QCOMPARE(message, QString());
        }
        QCOMPARE(dlg->result(), 1);
        // Never a duplicate, never a loss.
        QCOMPARE(count(QStringLiteral("sales")), QStringLiteral("1"));
        // What the dialog showed last is what is stored.
        const QString lines = !newRecord ? QStringLiteral("old,added")
                              : changed  ? QStringLiteral("cup")
                                         : QStringLiteral("water,tissue");
        QCOMPARE(testdb::value(QStringLiteral("SELECT GROUP_CONCAT(SPEND_CONTENT ORDER BY ID) "
                                              "FROM spend")),
                 lines);
        QCOMPARE(testdb::value(QStringLiteral("SELECT CONCAT(CASH_AMT, '|', SPEND_HIST) FROM "
                                              "sales")),
                 QStringLiteral("%1|%2/").arg(changed     ? "1"
                                              : newRecord ? "300"
                                                          : "0",
                                              QString(lines).replace(u',', u'/')));
    }

    void unsettledSaveIsNeverForgotten_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<bool>("restart"); // a new dialog reads the file, as after a restart
        // What the user does next: "" shows the dialog with the server back,
        // "same" or "other" shows it with the server still away and types a
        // record, the same one or another, and presses OK once it is back.
        QTest::addColumn<QString>("next");
        const int answer = int(CutProxy::Cut::AnswerOfNextRequest);
        const int request = int(CutProxy::Cut::NextRequest);
        QTest::newRow("answer lost, shown again") << answer << false << "";
        QTest::newRow("COMMIT lost, shown again") << request << false << "";
        QTest::newRow("answer lost, restarted") << answer << true << "";
        QTest::newRow("COMMIT lost, restarted") << request << true << "";
        QTest::newRow("answer lost, shown again, same typed") << answer << false << "same";
        QTest::newRow("COMMIT lost, shown again, same typed") << request << false << "same";
        QTest::newRow("answer lost, restarted, same typed") << answer << true << "same";
        QTest::newRow("COMMIT lost, restarted, same typed") << request << true << "same";
        QTest::newRow("answer lost, shown again, other typed") << answer << false << "other";
        QTest::newRow("COMMIT lost, restarted, other typed") << request << true << "other";
    }

    // A save whose outcome is unknown outlives the showing of the dialog and
    // the program: it is settled when the dialog is shown with the server
    // there, or else before the next save; the user is told what came of it.
    void unsettledSaveIsNeverForgotten()
    {
        QFETCH(int, cut);
        QFETCH(bool, restart);
        QFETCH(QString, next);
        CutProxy proxy(testdb::port());
        redirectTo(proxy.port());
        leaveASaveUnsettled(proxy, CutProxy::Cut(cut));
        if (QTest::currentTestFailed())
            return;
        const bool landed = cut == int(CutProxy::Cut::AnswerOfNextRequest);
        QCOMPARE(count(QStringLiteral("sales")),
                 landed ? QStringLiteral("1") : QStringLiteral("0"));

        std::unique_ptr<TForm_Sales> restarted;
        if (restart)
            restarted = std::make_unique<TForm_Sales>(nullptr, salesdialogs::unsettledPath());
        TForm_Sales* d = restart ? restarted.get() : dlg;
        proxy.setRefusing(!next.isEmpty());
        QString atShow;
        {
            ModalAnswer told(QMessageBox::Ok);
            salesdialogs::open(d, QString());
            QVERIFY(told.shown());
            atShow = told.text();
        }
        const QString found = QStringLiteral("지난번 저장은 서버에 들어가 있습니다.");
        if (next.isEmpty()) {
            QCOMPARE(atShow, landed ? found
                                    : QStringLiteral("지난번 저장은 서버에 없어 다시 "
                                                     "저장했습니다."));
            // Loaded after it: the workplace list is there.
            QCOMPARE(d->RzComboBox_Work->currentData().toString(), QStringLiteral("PC01"));
            d->RzBitBtn2Click();
        } else {
            QVERIFY2(atShow.contains(QStringLiteral("아직 확인하지 못했습니다")),
                     qPrintable(atShow));
            typeNewRecord(d, next == QLatin1String("same") ? QStringLiteral("300")
                                                           : QStringLiteral("301"));
            // A first showing without a server has no workplace list: the
            // id typed stands for itself.
            if (restart)
                d->RzComboBox_Work->setEditText(QStringLiteral("PC01"));
            proxy.setRefusing(false);
            ModalAnswer told(QMessageBox::Ok);
            QCOMPARE(pressOk(d), QString());
            QCOMPARE(d->result(), 1);
            QVERIFY(told.shown());
            const QString notFound = next == QLatin1String("same")
                                         ? QStringLiteral("지난번 저장은 서버에 없어 지금 입력한 "
                                                          "내용으로 저장했습니다.")
                                         : QStringLiteral("지난번 저장은 서버에 없어 다시 "
                                                          "저장했습니다.");
            QCOMPARE(told.text(), landed ? found : notFound);
        }
        // Never a duplicate, never a loss.
        const bool other = next == QLatin1String("other");
        QCOMPARE(count(QStringLiteral("sales")), other ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(linesOf(QStringLiteral("300")), QStringLiteral("water,tissue"));
        if (other)
            QCOMPARE(linesOf(QStringLiteral("301")), QStringLiteral("water,tissue"));
        QVERIFY(!QFile::exists(salesdialogs::unsettledPath()));

        // Settled once: a showing after it has nothing to tell and writes nothing.
        ModalAnswer quiet(QMessageBox::Ok);
        salesdialogs::open(d, QString());
        d->RzBitBtn2Click();
        QVERIFY(!quiet.shown());
        QCOMPARE(count(QStringLiteral("sales")), other ? QStringLiteral("2") : QStringLiteral("1"));
    }

    void okSaysSoWhenTheServerGoesBetweenItsChecks_data()
    {
        QTest::addColumn<bool>("newRecord");
        QTest::newRow("new record") << true;
        QTest::newRow("stored record") << false;
    }

    // The server answers the dialog's first question on OK and is gone for
    // the next: OK says that it cannot reach the server, the record stays,
    // and a second OK with the server back saves it once.
    void okSaysSoWhenTheServerGoesBetweenItsChecks()
    {
        QFETCH(bool, newRecord);
        CutProxy proxy(testdb::port());
        redirectTo(proxy.port());
        const QString stored = newRecord ? QString() : storedRecord();
        if (newRecord) {
            fillNewRecord();
        } else {
            open(stored);
            dlg->RzMaskEdit_CashAmt->setText(QStringLiteral("300"));
        }
        proxy.arm(CutProxy::Cut::AfterPing);
        const QString message = pressOk();
        QVERIFY2(message.startsWith(QStringLiteral("데이터베이스 서버에 연결할 수 없습니다")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("\n(서버: ")), qPrintable(message));
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->RzMaskEdit_CashAmt->text(), QStringLiteral("300"));
        QCOMPARE(dlg->RzEdit_MemberID->text(), QStringLiteral("staff01"));
        QCOMPARE(count(QStringLiteral("sales")),
                 newRecord ? QStringLiteral("0") : QStringLiteral("1"));

        proxy.setRefusing(false);
        QCOMPARE(pressOk(), QString());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(count(QStringLiteral("sales")), QStringLiteral("1"));
        QCOMPARE(testdb::value(QStringLiteral("SELECT CASH_AMT FROM sales")),
                 QStringLiteral("300"));
    }

    void connectionLostWithinASaveWritesItWholeOnce_data()
    {
        QTest::addColumn<int>("cut"); // the statement of the save whose request is lost
        QTest::newRow("transaction start") << 1;
        QTest::newRow("record") << 2;
        QTest::newRow("record's id") << 3;
        QTest::newRow("expense line") << 4;
    }

    // The loss undid what the transaction had written: the save runs again
    // whole on a fresh connection, none of it outside a transaction.
    void connectionLostWithinASaveWritesItWholeOnce()
    {
        QFETCH(int, cut);
        CutProxy proxy(testdb::port());
        redirectTo(proxy.port());
        fillNewRecord();
        static std::function<void()> onStatement;
        int statements = 0;
        onStatement = [&] {
            if (++statements == cut)
                proxy.arm(CutProxy::Cut::NextRequest);
        };
        store::setBusyHook([](bool busy) {
            if (busy && onStatement)
                onStatement();
        });
        const auto unhook = qScopeGuard([] {
            store::setBusyHook(nullptr);
            onStatement = nullptr;
        });
        QVERIFY(dlg->ExecQuery());
        QCOMPARE(count(QStringLiteral("sales")), QStringLiteral("1"));
        QCOMPARE(testdb::value(QStringLiteral(
                     "SELECT GROUP_CONCAT(s.SPEND_CONTENT ORDER BY s.ID) FROM spend s JOIN sales "
                     "r ON r.ID = s.SALES_ID WHERE r.SALE_AMT = 1000")),
                 QStringLiteral("water,tissue"));
    }

    void lostCommitIsNotSettledByAnotherRecordOfItsId_data()
    {
        QTest::addColumn<QString>("differs"); // how the other client's record differs
        QTest::newRow("staff ID") << "MEMBER_ID = 'other'";
        QTest::newRow("sale date") << "SALE_DATE = SALE_DATE - INTERVAL 1 DAY";
        QTest::newRow("card") << "CARD_AMT = 1";
        QTest::newRow("cash") << "CASH_AMT = 1";
        QTest::newRow("coupon") << "ETC_AMT = 1";
    }

    // The COMMIT of a new record never arrived, and meanwhile the server gave
    // its id to another client's record (as it may after a crash): that
    // record does not pass for the lost one, which is written again.
    void lostCommitIsNotSettledByAnotherRecordOfItsId()
    {
        QFETCH(QString, differs);
        CutProxy proxy(testdb::port());
        redirectTo(proxy.port());
        fillNewRecord();
        QString id;
        dlg->recordWriter().beforeCommit = [&] {
            if (!id.isEmpty())
                return;
            store::Query written(&dlg->UniConnection1);
            written.setSql(QStringLiteral("SELECT MAX(ID) AS ID FROM sales"));
            written.open();
            id = written.asString(QStringLiteral("ID"));
            proxy.arm(CutProxy::Cut::NextRequest);
            proxy.setRefusing(true);
        };
        QVERIFY2(!pressOk().isEmpty(), "an unsettled save must say so");
        testdb::exec(QStringLiteral("INSERT INTO sales (ID, WORK_ID, SALE_DATE, MEMBER_ID, "
                                    "CARD_AMT, CASH_AMT, ETC_AMT) VALUES (%1, 'PC01', '%2', "
                                    "'staff01', 700, 300, 0); UPDATE sales SET %3 WHERE ID = %1")
                         .arg(id, QDate::currentDate().toString(Qt::ISODate), differs));
        proxy.setRefusing(false);
        QCOMPARE(pressOk(), QString());
        QCOMPARE(dlg->result(), 1);
        QCOMPARE(count(QStringLiteral("sales")), QStringLiteral("2"));
        QCOMPARE(
            testdb::value(
                QStringLiteral(
                    "SELECT GROUP_CONCAT(s.SPEND_CONTENT ORDER BY s.ID) FROM spend s JOIN sales "
                    "r ON r.ID = s.SALES_ID WHERE r.ID <> %1 AND r.CARD_AMT = 700")
                    .arg(id)),
            QStringLiteral("water,tissue"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"

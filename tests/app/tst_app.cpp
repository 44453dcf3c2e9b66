#include "app/Application.h"
#include "app/TForm_Main.h"
#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "ledger/SalesListPage.h"
#include "overview/OverviewPage.h"
#include "signin/RememberedLogin.h"
#include "signin/TForm_Login.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "support/TestDb.h"
#include "widgets/GroupBarGroup.h"
#include "widgets/StringGrid.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <functional>

namespace {

template <typename T> T* child(QObject* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    if (!w)
        qFatal("no child %s", qPrintable(name));
    return w;
}

QString currentPage(TForm_Main* w, const char* control)
{
    return child<QTabWidget>(w, QString::fromLatin1(control))->currentWidget()->objectName();
}

// Runs `answer` on the sign-in dialog as soon as the main window's show handler
// has put it up modally.
void answerSignIn(std::function<void(TForm_Login*)> answer)
{
    QTimer::singleShot(0, [answer] {
        QVERIFY(Form_Login);
        QTRY_VERIFY(Form_Login->isVisible());
        answer(Form_Login);
    });
}

QToolButton* itemOf(QObject* group, const QString& text)
{
    for (QToolButton* b : group->findChildren<QToolButton*>()) {
        if (b->text() == text && b->objectName() != QLatin1String("groupHeader"))
            return b;
    }
    qFatal("no item %s", qPrintable(text));
}

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TForm_Main> m_window;

    // User.ini of the test, away from the build's executable folder.
    signin::RememberedLogin remembered() const
    {
        return signin::RememberedLogin({m_dir.path(), m_dir.path()});
    }

    // A main window as it stands after the sign-in of a user of this level and workplace.
    TForm_Main* signedIn(int level, const QString& work)
    {
        m_window = std::make_unique<TForm_Main>(nullptr, remembered());
        Form_Login = new TForm_Login(m_window.get(), remembered());
        Form_Login->rc_LoginInfo.sLogin_Work = work;
        Form_Login->rc_LoginInfo.sLogin_Level = level;
        m_window->gLoginLevel = level;
        m_window->ShowScreen(QStringLiteral("home"));
        m_window->SetAuth();
        return m_window.get();
    }

    // A main window shown through its own sign-in.
    TForm_Main* shownAs(const QString& id)
    {
        m_window = std::make_unique<TForm_Main>(nullptr, remembered());
        answerSignIn([id](TForm_Login* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_user"))->setText(id);
            auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_password"));
            password->setText(QStringLiteral("pw"));
            QTest::keyClick(password, Qt::Key_Return);
        });
        m_window->show();
        return m_window.get();
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_app"), &error), qPrintable(error));
        testdb::exec(
            QStringLiteral("INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, LEVEL_ID) VALUES"
                           " ('boss', PASSWORD('pw'), '김관리', 'PC01', 1),"
                           " ('staff', PASSWORD('pw'), '이직원', 'MU01', 4),"
                           " ('noname', PASSWORD('pw'), NULL, 'PC01', 2),"
                           " ('coffee', PASSWORD('pw'), '박커피', 'CO01', 5)"));
        QVERIFY(m_dir.isValid());
    }

    void cleanup()
    {
        m_window.reset();
        Form_Login = nullptr;
    }

    void frame()
    {
        TForm_Main w;
        QCOMPARE(w.windowTitle(), QStringLiteral("TELU ERP System"));
        QCOMPARE(w.minimumSize(), QSize(973, 595));
        QCOMPARE(w.maximumSize(), QSize(973, 595));
        QCOMPARE(w.pos(), QPoint(300, 138));
        for (const char* name :
             {"RzToolButton_Home", "RzToolButton_HR", "RzToolButton_BI", "RzToolButton1"}) {
            auto* button = child<QToolButton>(&w, QString::fromLatin1(name));
            QCOMPARE(button->size(), QSize(60, 40));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(button->toolTip().isEmpty());
        }
        QVERIFY(child<QLabel>(&w, QStringLiteral("RzStatusPane1"))->text().isEmpty());
        QVERIFY(!w.UniConnection1.isConnected());
    }

    // Frame controls at their designed places: toolbar, panels and status bar in
    // the window's client area, the rest in their toolbar or status bar.
    void framePlaces_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<QRect>("designed");
        QTest::newRow("toolbar") << "home"
                                 << "RzToolbar1" << true << QRect(0, 0, 973, 44);
        QTest::newRow("home button") << "home"
                                     << "RzToolButton_Home" << false << QRect(4, 2, 60, 40);
        QTest::newRow("spacer") << "home"
                                << "RzSpacer1" << false << QRect(64, 10, 8, 25);
        QTest::newRow("HR button") << "home"
                                   << "RzToolButton_HR" << false << QRect(72, 2, 60, 40);
        QTest::newRow("BI button") << "home"
                                   << "RzToolButton_BI" << false << QRect(132, 2, 60, 40);
        QTest::newRow("CRM button") << "home"
                                    << "RzToolButton1" << false << QRect(192, 2, 60, 40);
        QTest::newRow("home panel") << "home"
                                    << "RzPanel0" << true << QRect(0, 44, 973, 532);
        QTest::newRow("section panel") << "manage_bi"
                                       << "RzPanel1" << true << QRect(0, 44, 973, 532);
        QTest::newRow("status bar") << "home"
                                    << "RzStatusBar2" << true << QRect(0, 576, 973, 19);
        QTest::newRow("status pane") << "home"
                                     << "RzStatusPane1" << false << QRect(0, 0, 681, 19);
        QTest::newRow("clock") << "home"
                               << "RzClockStatus1" << false << QRect(823, 0, 150, 19);
    }

    void framePlaces()
    {
        QFETCH(QString, screen);
        QFETCH(QString, name);
        QFETCH(bool, inWindow);
        QFETCH(QRect, designed);
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        w->ShowScreen(screen);
        auto* control = child<QWidget>(w, name);
        QWidget* frame = inWindow ? w : control->parentWidget();
        QTRY_COMPARE(QRect(control->mapTo(frame, QPoint(0, 0)), control->size()), designed);
    }

    void signInThenWork_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("salesPage");
        QTest::newRow("administrator") << "boss"
                                       << "김관리님 로그인!" << 1 << "TabSheet_BI2_0";
        QTest::newRow("multiroom staff") << "staff"
                                         << "이직원님 로그인!" << 4 << "TabSheet_BI2_2";
        QTest::newRow("no name") << "noname"
                                 << "님 로그인!" << 2 << "TabSheet_BI2_0";
        // No sales list of its own: the rules end on an empty page and start-up goes on.
        QTest::newRow("coffee shop staff") << "coffee"
                                           << "박커피님 로그인!" << 5 << "TabSheet_BI1_3";
    }

    void signInThenWork()
    {
        QFETCH(QString, id);
        QFETCH(QString, greeting);
        QFETCH(int, level);
        QFETCH(QString, salesPage);
        TForm_Main* w = shownAs(id);

        QVERIFY(w->isVisible());
        QCOMPARE(child<QLabel>(w, QStringLiteral("RzStatusPane1"))->text(), greeting);
        QCOMPARE(w->gLoginLevel, level);
        QVERIFY(Form_Login && !Form_Login->isVisible());
        QCOMPARE(Form_Login->rc_LoginInfo.sLogin_ID, id);
        QVERIFY(child<QFrame>(w, QStringLiteral("RzPanel0"))->isVisible());
        QVERIFY(!child<QFrame>(w, QStringLiteral("RzPanel1"))->isVisible());
        QCOMPARE(currentPage(w, "RzPageControl_BI"), salesPage);
        QVERIFY(w->UniConnection1.isConnected());
    }

    void signInCentredOverWindow()
    {
        m_window = std::make_unique<TForm_Main>(nullptr, remembered());
        QPoint dialogCentre;
        answerSignIn([&dialogCentre](TForm_Login* dialog) {
            dialogCentre = dialog->frameGeometry().center();
            dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_user"))->setText("boss");
            dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_password"))->setText("pw");
            dialog->findChild<QPushButton*>(QStringLiteral("RzBitBtn_OK"))->click();
        });
        m_window->show();
        QVERIFY(m_window->isVisible());
        QCOMPARE(dialogCentre, m_window->frameGeometry().center());
    }

    void showAndCloseThroughBlur()
    {
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        QWidget* body = w->centralWidget();
        QVERIFY(qobject_cast<QGraphicsBlurEffect*>(body->graphicsEffect()));
        QTRY_VERIFY_WITH_TIMEOUT(!body->graphicsEffect(), 5000);

        QSignalSpy closed(w, &TForm_Main::closed);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(qobject_cast<QGraphicsBlurEffect*>(body->graphicsEffect()));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 5000);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!body->graphicsEffect());
    }

    void cancelEndsWithoutConnection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel button") << "button";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    void cancelEndsWithoutConnection()
    {
        QFETCH(QString, how);
        m_window = std::make_unique<TForm_Main>(nullptr, remembered());
        TForm_Main* w = m_window.get();
        QSignalSpy closed(w, &TForm_Main::closed);
        answerSignIn([how](TForm_Login* dialog) {
            if (how == QLatin1String("button"))
                dialog->findChild<QPushButton*>(QStringLiteral("RzBitBtn_Cancel"))->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_user")),
                                Qt::Key_Escape);
            else
                dialog->close();
        });
        w->show();

        QVERIFY(!w->isVisible());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!Form_Login);
        QVERIFY(!w->UniConnection1.isConnected());
        QVERIFY(child<QLabel>(w, QStringLiteral("RzStatusPane1"))->text().isEmpty());
        // Without a sign-in the window never comes up, not even when asked again.
        w->show();
        QVERIFY(!w->isVisible());
    }

    void showScreen_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("home");
        QTest::addColumn<QString>("section");
        QTest::newRow("home") << "home" << true << "TabSheet_BI";
        QTest::newRow("manage_hr") << "manage_hr" << false << "TabSheet_HR";
        QTest::newRow("manage_bi") << "manage_bi" << false << "TabSheet_BI";
        QTest::newRow("manage_crm") << "manage_crm" << false << "TabSheet_CRM";
        QTest::newRow("wrong case Home") << "Home" << false << "TabSheet_BI";
        QTest::newRow("wrong case MANAGE_HR") << "MANAGE_HR" << false << "TabSheet_BI";
        QTest::newRow("unknown") << "manage_xx" << false << "TabSheet_BI";
        QTest::newRow("trailing blank") << "manage_hr " << false << "TabSheet_BI";
        QTest::newRow("empty") << "" << false << "TabSheet_BI";
    }

    void showScreen()
    {
        QFETCH(QString, key);
        QFETCH(bool, home);
        QFETCH(QString, section);
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        w->ShowScreen(QStringLiteral("manage_bi"));
        w->ShowScreen(key);

        QCOMPARE(child<QFrame>(w, QStringLiteral("RzPanel0"))->isVisible(), home);
        QCOMPARE(child<QFrame>(w, QStringLiteral("RzPanel1"))->isVisible(), !home);
        QCOMPARE(currentPage(w, "RzPageControl_Main"), section);
        for (QTabWidget* control : w->findChildren<QTabWidget*>())
            QVERIFY2(!control->tabBar()->isVisible(), qPrintable(control->objectName()));
    }

    void navigationKeepsSubPages()
    {
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        QTest::mouseClick(child<QToolButton>(w, QStringLiteral("RzToolButton_BI")), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_0"));

        auto* sales = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI3"));
        QTest::mouseClick(itemOf(sales, QStringLiteral("PC방")), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_1"));
        // Sales actions without a handler change nothing.
        QTest::mouseClick(itemOf(sales, QStringLiteral("커피숍")), Qt::LeftButton);
        QTest::mouseClick(itemOf(sales, QStringLiteral("마트")), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_1"));

        QTest::mouseClick(child<QToolButton>(w, QStringLiteral("RzToolButton_Home")),
                          Qt::LeftButton);
        QVERIFY(child<QFrame>(w, QStringLiteral("RzPanel0"))->isVisible());
        QTest::mouseClick(child<QToolButton>(w, QStringLiteral("RzToolButton_BI")), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_1"));

        auto* business = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI1"));
        QTest::mouseClick(itemOf(business, QStringLiteral("PC렌탈")), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI1_5"));

        QTest::mouseClick(child<QToolButton>(w, QStringLiteral("RzToolButton_HR")), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_Main"), QStringLiteral("TabSheet_HR"));
        QTest::mouseClick(itemOf(child<GroupBarGroup>(w, QStringLiteral("RzGroup_HR1")),
                                 QStringLiteral("제증명관리")),
                          Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_HR"), QStringLiteral("TabSheet_HR1_3"));

        QTest::mouseClick(child<QToolButton>(w, QStringLiteral("RzToolButton1")), Qt::LeftButton);
        auto* customers = child<GroupBarGroup>(w, QStringLiteral("RzGroup_CRM1"));
        for (const char* item : {"Action1", "Item2", "Item4"})
            QTest::mouseClick(itemOf(customers, QString::fromLatin1(item)), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_Main"), QStringLiteral("TabSheet_CRM"));
        QCOMPARE(currentPage(w, "RzPageControl_CRM"), QStringLiteral("TabSheet_CRM1_1"));

        for (QTabWidget* control : w->findChildren<QTabWidget*>())
            QVERIFY(!control->tabBar()->isVisible());
    }

    void setAuth_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QStringList>("enabledSales");
        QTest::addColumn<QString>("page");
        const QStringList all = {"Action_Total_Sales", "Action_PCroom_Sales",
                                 "Action_Multiroom_Sales", "Action_CoffeeShop_Sales",
                                 "Action_Market_Sales"};
        QTest::newRow("level 3") << 3 << "PC01" << false << all << "TabSheet_BI2_0";
        QTest::newRow("level 0") << 0 << "MU01" << false << all << "TabSheet_BI2_0";
        QTest::newRow("level -1") << -1 << "" << false << all << "TabSheet_BI2_0";
        QTest::newRow("level 4 PC")
            << 4 << "PC01" << true << QStringList{"Action_PCroom_Sales"} << "TabSheet_BI2_1";
        QTest::newRow("level 4 MU")
            << 4 << "MU01" << true << QStringList{"Action_Multiroom_Sales"} << "TabSheet_BI2_2";
        QTest::newRow("level 4 MU and PC: PC first")
            << 4 << "MUPC01" << true << QStringList{"Action_PCroom_Sales"} << "TabSheet_BI2_1";
        QTest::newRow("level 9 small letters") << 9 << "pc01" << true << all << "TabSheet_BI2_2";
        QTest::newRow("level 4 CO: empty page")
            << 4 << "CO01" << true << QStringList{"Action_CoffeeShop_Sales"} << "TabSheet_BI1_3";
        QTest::newRow("level 4 MA: empty page")
            << 4 << "MA01" << true << QStringList{"Action_Market_Sales"} << "TabSheet_BI1_4";
        QTest::newRow("level 4 no workplace") << 4 << "" << true << all << "TabSheet_BI2_2";
    }

    void setAuth()
    {
        QFETCH(int, level);
        QFETCH(QString, work);
        QFETCH(bool, restricted);
        QFETCH(QStringList, enabledSales);
        QFETCH(QString, page);
        TForm_Main* w = signedIn(level, work);

        QCOMPARE(child<QToolButton>(w, QStringLiteral("RzToolButton_HR"))->isEnabled(),
                 !restricted);
        auto* business = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI1"));
        QCOMPARE(business->isEnabled(), !restricted);
        QCOMPARE(business->isOpened(), !restricted);
        for (const char* name : {"RzToolButton_Home", "RzToolButton_BI", "RzToolButton1"})
            QVERIFY(child<QToolButton>(w, QString::fromLatin1(name))->isEnabled());
        QVERIFY(child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI3"))->isEnabled());

        QStringList enabled;
        for (QAction* action :
             child<QObject>(w, QStringLiteral("ActionList_BI2"))->findChildren<QAction*>()) {
            if (action->isEnabled())
                enabled << action->objectName();
        }
        QCOMPARE(enabled, enabledSales);
        // A disabled action disables its item: the list cannot be chosen.
        auto* salesGroup = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI3"));
        for (QToolButton* item : salesGroup->findChildren<QToolButton*>()) {
            if (item->defaultAction())
                QCOMPARE(item->isEnabled(),
                         enabledSales.contains(item->defaultAction()->objectName()));
        }
        QCOMPARE(currentPage(w, "RzPageControl_BI"), page);
        // The access rules decide pages, not the screen: home stays in front.
        QVERIFY(!child<QFrame>(w, QStringLiteral("RzPanel1"))->isVisibleTo(w));

        // The header toggles an enabled group; a closed, disabled one stays closed.
        business->header()->click();
        QVERIFY(!business->isOpened());
    }

    void overviewIsForManagersAndOpensTheDaysList_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("reached");
        QTest::newRow("manager") << "boss" << true;
        QTest::newRow("staff of level 4") << "staff" << false;
    }

    void overviewIsForManagersAndOpensTheDaysList()
    {
        QFETCH(QString, id);
        QFETCH(bool, reached);
        const QDate day = QDate::currentDate().addDays(-1);
        testdb::exec(QStringLiteral("INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', '강남 PC방');"
                                    "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, "
                                    "CARD_AMT) VALUES ('PC01', %1, 'boss', 7, 7)")
                         .arg(day.toString(QStringLiteral("yyyyMMdd"))));
        const auto clean = qScopeGuard(
            [] { testdb::exec(QStringLiteral("DELETE FROM sales; DELETE FROM work")); });
        TForm_Main* w = shownAs(id);
        w->ShowScreen(QStringLiteral("manage_bi"));
        const QList<overview::OverviewPage*> pages = w->findChildren<overview::OverviewPage*>();
        QCOMPARE(pages.size(), 6);
        auto* business = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI1"));
        QCOMPARE(business->isEnabled(), reached);
        if (!reached) {
            // The group cannot be opened and its items cannot be chosen: no
            // page of the overview ever comes up, nor reads anything.
            business->header()->click();
            for (QToolButton* item : business->findChildren<QToolButton*>())
                QVERIFY(!item->isEnabled());
            QApplication::processEvents();
            for (const overview::OverviewPage* page : pages) {
                QVERIFY(!page->isVisible());
                QVERIFY(page->overview().workplaces.isEmpty());
            }
            return;
        }
        // The page shows this month when it first comes up.
        child<QAction>(w, QStringLiteral("Action_Total"))->trigger();
        auto* total = child<overview::OverviewPage>(w, QStringLiteral("OverviewPage_Total"));
        QVERIFY(total->isVisible());
        QTRY_VERIFY(!total->overview().workplaces.isEmpty());
        QCOMPARE(total->overview().month,
                 QDate::currentDate().addDays(1 - QDate::currentDate().day()));
        QStringList shown;
        for (const overview::WorkplaceMonth& place : total->overview().workplaces)
            shown << place.id;
        QVERIFY2(shown.contains(QStringLiteral("PC01")), qPrintable(shown.join(u',')));

        // A day opened on it: the sales list of all workplaces for that day.
        emit total->dayOpened(QStringLiteral("PC01"), day);
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_0"));
        QCOMPARE(w->salesTotal->grid->rowCount(), 3); // header, the record, the total
        QCOMPARE(w->salesTotal->grid->cell(3, 1), day.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(w->salesTotal->grid->cell(7, 2), QStringLiteral("7"));
    }

    void connectingTwiceKeepsOneConnection()
    {
        TForm_Main w;
        w.DB_Connection();
        QVERIFY(w.UniConnection1.isConnected());
        w.UniQuery1.setSql(QStringLiteral("SELECT CONNECTION_ID() AS id"));
        w.UniQuery1.open();
        const QString first = w.UniQuery1.asString(QStringLiteral("id"));
        w.DB_Connection();
        w.UniQuery1.open();
        QCOMPARE(w.UniQuery1.asString(QStringLiteral("id")), first);
    }

    void unreachableServerIsSilent()
    {
        TForm_Main w;
        {
            testdb::ServerAway away;
            w.DB_Connection();
        }
        QVERIFY(!w.UniConnection1.isConnected());
        QVERIFY(child<QLabel>(&w, QStringLiteral("RzStatusPane1"))->text().isEmpty());
    }

    void clockRunsOnItsOwn()
    {
        TForm_Main w;
        auto* clock = child<QLabel>(&w, QStringLiteral("RzClockStatus1"));
        const QDateTime shown =
            QDateTime::fromString(clock->text(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(shown.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(
            clock->text() != shown.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), 3000);
    }

    void tabLeavesTheLastControlOfThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        // The last control of each page's tab order: Tab must wrap, not stay.
        QTest::newRow("all workplaces: the grid") << "manage_bi"
                                                  << "SG_Total_Sales";
        QTest::newRow("PC rooms: the date filter") << "pc"
                                                   << "RzDTE_SaleDate_PCroom";
    }

    void tabLeavesTheLastControlOfThePage()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        w->ShowScreen(QStringLiteral("manage_bi"));
        if (page == u"pc")
            w->findChild<QAction*>(QStringLiteral("Action_PCroom_Sales"))->trigger();
        QApplication::setActiveWindow(w);
        auto* last = w->findChild<QWidget*>(control);
        QVERIFY(last && last->isVisible());
        last->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), last);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != last);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), last);
    }

    // The width a label's text takes, rich text as it is laid out.
    static int textWidth(const QLabel* label)
    {
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->fontMetrics().horizontalAdvance(label->text());
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        return int(std::ceil(document.idealWidth()));
    }

    void noControlClipsItsText()
    {
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        w->ShowScreen(QStringLiteral("manage_bi"));
        // Each business overview page is laid out when it first comes up.
        for (const char* action : {"Action_Total", "Action_PCroom", "Action_Multiroom",
                                   "Action_CoffeeShop", "Action_Market", "Action_RentPC"}) {
            w->findChild<QAction*>(QString::fromLatin1(action))->trigger();
            QApplication::processEvents();
        }
        for (auto* date : w->findChildren<QDateEdit*>())
            date->setDate(QDate(2026, 11, 20));
        auto entry = std::make_unique<TForm_Sales>();
        auto spend = std::make_unique<TForm_Spend>();
        for (QWidget* window :
             {static_cast<QWidget*>(w), static_cast<QWidget*>(Form_Login),
              static_cast<QWidget*>(entry.get()), static_cast<QWidget*>(spend.get())}) {
            for (QWidget* c : window->findChildren<QWidget*>()) {
                // Qt's own dialogs (the file dialogs) lay themselves out when shown.
                if (c->window() != window)
                    continue;
                int needed = 0;
                if (auto* label = qobject_cast<QLabel*>(c);
                    label && !label->text().isEmpty() && label->pixmap().isNull())
                    needed = textWidth(label) + 2 * label->margin() + 2 * label->frameWidth() +
                             label->contentsMargins().left() + label->contentsMargins().right();
                else if (auto* button = qobject_cast<QPushButton*>(c);
                         button && !button->text().isEmpty())
                    needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
                else if (auto* spin = qobject_cast<QAbstractSpinBox*>(c))
                    needed = spin->sizeHint().width();
                QVERIFY2(c->width() >= needed,
                         qPrintable(QStringLiteral("%1 %2: %3 < %4")
                                        .arg(window->objectName(), c->objectName())
                                        .arg(c->width())
                                        .arg(needed)));
            }
        }
    }

    void qtsOwnDialogsSpeakKorean()
    {
        // The tests run under LANG=C.UTF-8: English unless the program says otherwise.
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                        QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("확인"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("취소"));
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        const auto* buttons = files.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QVERIFY2(buttons->button(QDialogButtonBox::Save)->text().contains(QStringLiteral("저장")),
                 qPrintable(buttons->button(QDialogButtonBox::Save)->text()));
        QCalendarWidget calendar;
        QCOMPARE(calendar.locale().dayName(1, QLocale::LongFormat), QStringLiteral("월요일"));
    }
};

int main(int argc, char** argv)
{
    Application app(argc, argv);
    TestApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app.moc"

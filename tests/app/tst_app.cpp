/*
 * Drives the main window end to end against a test database: sign-in, screens, page navigation,
 * access rules by level and workplace, the calendar's day lists, connection handling, layout and
 * dialog captions. initTestCase seeds the members once. Each test builds a TForm_Main, either
 * signed in through the real dialog (shownAs, which answers it via answerSignIn on a zero-delay
 * timer queued before show() blocks) or with the sign-in fields set by hand (signedIn). m_window
 * and the global Form_Login are the shared state, and cleanup drops both after every test. Records
 * a test needs are inserted by that test and removed by a scope guard.
 */
#include "app/Application.h"
#include "app/TForm_Main.h"
#include "base/WorkplaceKinds.h"
#include "entry/Message.h"
#include "entry/TForm_Sales.h"
#include "entry/TForm_Spend.h"
#include "ledger/SalesListPage.h"
#include "overview/CalendarModel.h"
#include "overview/OverviewPage.h"
#include "signin/RememberedLogin.h"
#include "signin/TForm_Login.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "support/Modal.h"
#include "support/TestDb.h"
#include "widgets/GroupBarGroup.h"
#include "widgets/StringGrid.h"
#include <QAbstractSpinBox>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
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

// Searches all descendants by object name. A missing widget ends the whole run through qFatal
// instead of failing later on a null pointer, so a renamed widget shows up by its name.
template <typename T> T* child(QObject* parent, const QString& name)
{
    T* w = parent->findChild<T*>(name);
    if (!w)
        qFatal("no child %s", qPrintable(name));
    return w;
}

QString currentPage(TForm_Main* w, const char* control)
{
    // Returns the object name of the page in front of the named tab widget, which is what the
    // tests compare against.
    return child<QTabWidget>(w, QString::fromLatin1(control))->currentWidget()->objectName();
}

// Runs `answer` on the sign-in dialog as soon as the main window's show handler
// has put it up modally.
void answerSignIn(std::function<void(TForm_Login*)> answer)
{
    // The zero-delay timer fires only once an event loop runs, which is the modal loop that show()
    // starts for the dialog. The QVERIFY macros here return from the lambda only, and QTRY_VERIFY
    // keeps processing events until the dialog is visible.
    QTimer::singleShot(0, [answer] {
        QVERIFY(Form_Login);
        QTRY_VERIFY(Form_Login->isVisible());
        answer(Form_Login);
    });
}

// Signs in on the dialog as `id` with the password every test user has.
void signInAs(TForm_Login* dialog, const QString& id)
{
    // Return in the password field submits the dialog, the same path a user takes from the
    // keyboard.
    dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_user"))->setText(id);
    auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_password"));
    password->setText(QStringLiteral("pw"));
    QTest::keyClick(password, Qt::Key_Return);
}

QToolButton* itemOf(QObject* group, const QString& text)
{
    for (QToolButton* b : group->findChildren<QToolButton*>()) {
        // A group's own header is a QToolButton too, so it is skipped by its object name.
        if (b->text() == text && b->objectName() != QLatin1String("groupHeader"))
            return b;
    }
    // qFatal does not return, so falling off the end of the function is never reached.
    qFatal("no item %s", qPrintable(text));
}

// The levels and workplace types of the access table: every level up to 5 and
// beyond, and every type with an id of its own, another id and none.
constexpr int accessLevels[] = {-1, 0, 1, 2, 3, 4, 5, 99};
// Pairs of a type label used in row names and member ids with the workplace id those members get;
// "other" has an id of an unknown type and "none" has no id at all.
const std::pair<QString, QString> accessWorkplaces[] = {
    {QStringLiteral("PC"), QStringLiteral("PC01")},
    {QStringLiteral("MU"), QStringLiteral("MU01")},
    {QStringLiteral("CO"), QStringLiteral("CO01")},
    {QStringLiteral("MA"), QStringLiteral("MA01")},
    {QStringLiteral("other"), QStringLiteral("XY01")},
    {QStringLiteral("none"), QString()}};

// Builds the member id for one cell of the access table, e.g. level -1 with type MU gives
// "acc_-1_MU".
QString accessMember(int level, const QString& type)
{
    return QStringLiteral("acc_%1_%2").arg(level).arg(type);
}

// The actions that bring a page forward, each with its named handler and its
// page.
struct NamedHandler
{
    const char* action;
    // A pointer to the member function, so the test can call a handler directly, with any sender,
    // as well as through its action.
    void (TForm_Main::*handler)(QObject*);
    // The tab widget that holds the page.
    const char* control;
    const char* page;
};

// One entry per action that brings a page forward; the test's data rows are the indexes into this
// array.
constexpr NamedHandler namedHandlers[] = {
    {"Action_HRInfo", &TForm_Main::Action_HRInfoExecute, "RzPageControl_HR", "TabSheet_HR1_1"},
    {"Action_PersonInfo", &TForm_Main::Action_PersonInfoExecute, "RzPageControl_HR",
     "TabSheet_HR1_2"},
    {"Action_Certificate", &TForm_Main::Action_CertificateExecute, "RzPageControl_HR",
     "TabSheet_HR1_3"},
    {"Action_Total", &TForm_Main::Action_TotalExecute, "RzPageControl_BI", "TabSheet_BI1_0"},
    {"Action_PCroom", &TForm_Main::Action_PCroomExecute, "RzPageControl_BI", "TabSheet_BI1_1"},
    {"Action_Multiroom", &TForm_Main::Action_MultiroomExecute, "RzPageControl_BI",
     "TabSheet_BI1_2"},
    {"Action_CoffeeShop", &TForm_Main::Action_CoffeeShopExecute, "RzPageControl_BI",
     "TabSheet_BI1_3"},
    {"Action_Market", &TForm_Main::Action_MarketExecute, "RzPageControl_BI", "TabSheet_BI1_4"},
    {"Action_RentPC", &TForm_Main::Action_RentPCExecute, "RzPageControl_BI", "TabSheet_BI1_5"},
    {"Action_Total_Sales", &TForm_Main::Action_Total_SalesExecute, "RzPageControl_BI",
     "TabSheet_BI2_0"},
    {"Action_PCroom_Sales", &TForm_Main::Action_PCroom_SalesExecute, "RzPageControl_BI",
     "TabSheet_BI2_1"},
    {"Action_Multiroom_Sales", &TForm_Main::Action_Multiroom_SalesExecute, "RzPageControl_BI",
     "TabSheet_BI2_2"},
};

} // namespace

class TestApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the window under test; cleanup destroys it after each test, together with the sign-in
    // dialog parented to it.
    std::unique_ptr<TForm_Main> m_window;

    // User.ini of the test, away from the build's executable folder.
    signin::RememberedLogin remembered() const
    {
        // Both folder paths point into the temporary folder, so remembered logins are read and
        // written there only.
        return signin::RememberedLogin({m_dir.path(), m_dir.path()});
    }

    // A main window as it stands after the sign-in of a user of this level and workplace.
    TForm_Main* signedIn(int level, const QString& work)
    {
        // Skips the dialog: the sign-in result is written straight into rc_LoginInfo and
        // gLoginLevel before SetAuth applies the rules. Form_Login is parented to the window so it
        // goes with it, and the home screen is shown first, as after a real sign-in.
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
        // The answer must be queued before show(), because show() returns only once the modal
        // sign-in has ended; by then the window is signed in or closed.
        answerSignIn([id](TForm_Login* dialog) { signInAs(dialog, id); });
        m_window->show();
        return m_window.get();
    }

    // Workplace PC01 with one record of 7 won on `day`, gone again when the
    // guard goes.
    [[nodiscard]] static auto oneRecordOn(QDate day)
    {
        // The day goes in as a bare yyyyMMdd number. The guard is [[nodiscard]] because a
        // discarded guard would delete the record before the test could use it.
        testdb::exec(QStringLiteral("INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', '강남 PC방');"
                                    "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, "
                                    "CARD_AMT) VALUES ('PC01', %1, 'boss', 7, 7)")
                         .arg(day.toString(QStringLiteral("yyyyMMdd"))));
        // The guard empties the whole sales and work tables, not only the rows inserted, so the
        // next test starts with none.
        return qScopeGuard(
            [] { testdb::exec(QStringLiteral("DELETE FROM sales; DELETE FROM work")); });
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The error text from the set-up is shown when it fails, and the whole test case stops
        // there.
        QVERIFY2(testdb::setUp(QStringLiteral("t_app"), &error), qPrintable(error));
        // The NULL name of noname lets a test check the greeting for a member without a name.
        testdb::exec(
            QStringLiteral("INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, LEVEL_ID) VALUES"
                           " ('boss', PASSWORD('pw'), '김관리', 'PC01', 1),"
                           " ('staff', PASSWORD('pw'), '이직원', 'MU01', 4),"
                           " ('noname', PASSWORD('pw'), NULL, 'PC01', 2),"
                           " ('coffee', PASSWORD('pw'), '박커피', 'CO01', 5)"));
        // One client run for all of them: each run of the client costs a
        // process and a TLS handshake.
        QStringList accessRows;
        // 8 levels by 6 workplace types gives 48 access members, inserted in one statement.
        for (int level : accessLevels) {
            for (const auto& [type, work] : accessWorkplaces)
                accessRows << QStringLiteral("('%1', PASSWORD('pw'), '접근', '%2', %3)")
                                  .arg(accessMember(level, type), work)
                                  .arg(level);
        }
        testdb::exec(QStringLiteral("INSERT INTO member (ID, PASSWORD, NAME, WORK_ID, LEVEL_ID) "
                                    "VALUES ") +
                     accessRows.join(QStringLiteral(", ")));
        // The temporary folder must exist, or remembered() would point at nothing.
        QVERIFY(m_dir.isValid());
    }

    void cleanup()
    {
        // Runs after every test function and every data row. Destroying the window also destroys
        // the dialog, and nulling the global keeps the next test's QVERIFY(Form_Login) from seeing
        // a dangling pointer.
        m_window.reset();
        Form_Login = nullptr;
    }

    void frame()
    {
        // Built without a sign-in, so the checks cover the bare frame and the absence of any
        // connection.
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

    // Every workplace kind of the table has its overview item and page, and
    // its sales item, list and workplace filter item where it has them, each
    // named and captioned from the table.
    void workplaceKindsMakeThePages_data()
    {
        QTest::addColumn<int>("index");
        // One row per entry of the workplace-kind table, named after the kind.
        for (std::size_t i = 0; i < base::workplaceKindCount; ++i)
            QTest::newRow(base::workplaceKinds[i].name) << int(i);
    }

    void workplaceKindsMakeThePages()
    {
        QFETCH(int, index);
        // The row index also picks the pages: kind i goes with TabSheet_BI1_i and TabSheet_BI2_i.
        const base::WorkplaceKind& kind = base::workplaceKinds[std::size_t(index)];
        const QString name = QString::fromLatin1(kind.name);
        const QString caption = QString::fromUtf8(kind.caption);
        // Level 1 passes every access rule, so each action checked here is enabled.
        TForm_Main w;
        w.gLoginLevel = 1;
        w.SetAuth();
        auto* pages = child<QTabWidget>(&w, QStringLiteral("RzPageControl_BI"));

        auto* overviewAction = child<QAction>(&w, QStringLiteral("Action_") + name);
        QCOMPARE(overviewAction->text(), caption);
        overviewAction->trigger();
        QCOMPARE(pages->currentWidget()->objectName(),
                 QStringLiteral("TabSheet_BI1_%1").arg(index));
        auto* page = child<overview::OverviewPage>(pages->currentWidget(),
                                                   QStringLiteral("OverviewPage_") + name);
        QCOMPARE(overview::kindCaption(page->kind()), caption);
        QCOMPARE(overview::kindCode(page->kind()), QString::fromLatin1(kind.code));

        // Found without child(), since a kind without a sales group has no sales action and a null
        // result is expected.
        auto* salesAction = w.findChild<QAction*>(QStringLiteral("Action_%1_Sales").arg(name));
        QCOMPARE(salesAction != nullptr, kind.salesGroup);
        if (salesAction) {
            QCOMPARE(salesAction->text(), caption);
            salesAction->trigger();
        }
        // When no sales action exists, or it brings no list forward, the overview page stays in
        // front and the comparison is false, which must then match a kind without a sales list.
        QCOMPARE(pages->currentWidget()->objectName() ==
                     QStringLiteral("TabSheet_BI2_%1").arg(index),
                 kind.salesList);
        if (base::hasTypeCode(kind)) {
            // The filter combo stores each kind's code as item data; an item exists only for kinds
            // with a sales group.
            const int item = w.salesTotal->comboWork->findData(QString::fromLatin1(kind.code));
            QCOMPARE(item >= 0, kind.salesGroup);
            if (item >= 0)
                QCOMPARE(w.salesTotal->comboWork->itemText(item), caption);
        }
    }

    // The sign-in dialog shows before the overview pages and the export's
    // file dialog are built: the main window builds them once somebody has
    // signed in, the sales pages' file dialog when first asked for.
    void workPagesWaitForTheSignIn()
    {
        // -1 marks that the answer never ran, so a dialog that never appeared also fails the
        // comparisons below.
        m_window = std::make_unique<TForm_Main>(nullptr, remembered());
        qsizetype pagesWhileAsked = -1;
        qsizetype fileDialogsWhileAsked = -1;
        answerSignIn([this, &pagesWhileAsked, &fileDialogsWhileAsked](TForm_Login* dialog) {
            // Counted while the modal dialog is up, before the main window has finished showing.
            pagesWhileAsked = m_window->findChildren<overview::OverviewPage*>().size();
            fileDialogsWhileAsked = m_window->findChildren<QFileDialog*>().size();
            signInAs(dialog, QStringLiteral("boss"));
        });
        m_window->show();
        QCOMPARE(pagesWhileAsked, 0);
        QCOMPARE(fileDialogsWhileAsked, 0);
        // The six overview pages exist once the sign-in has succeeded.
        QCOMPARE(m_window->findChildren<overview::OverviewPage*>().size(), 6);
        // Built once: another pass over the user's rights builds nothing more.
        m_window->SetAuth();
        QCOMPARE(m_window->findChildren<overview::OverviewPage*>().size(), 6);
    }

    // Frame controls at their designed places: toolbar, panels and status bar in
    // the window's client area, the rest in their toolbar or status bar.
    void framePlaces_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<QRect>("designed");
        // inWindow true measures the widget against the main window's client area; false measures
        // it against its parent toolbar or status bar.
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
        // Signed in through the dialog, so the frame is laid out as a user sees it.
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        w->ShowScreen(screen);
        auto* control = child<QWidget>(w, name);
        QWidget* frame = inWindow ? w : control->parentWidget();
        // The comparison is retried while events run, since layout settles only after the window
        // has been shown.
        QTRY_COMPARE(QRect(control->mapTo(frame, QPoint(0, 0)), control->size()), designed);
    }

    void signInThenWork_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("greeting");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("salesPage");
        // Each row gives the member, the status-bar greeting, the level read from the database and
        // the sales page in front after sign-in.
        QTest::newRow("administrator") << "boss"
                                       << "김관리님 로그인!" << 1 << "TabSheet_BI2_0";
        QTest::newRow("multiroom staff") << "staff"
                                         << "이직원님 로그인!" << 4 << "TabSheet_BI2_2";
        // A NULL name leaves only the greeting's suffix.
        QTest::newRow("no name") << "noname"
                                 << "님 로그인!" << 2 << "TabSheet_BI2_0";
        // No sales list of its own: the rules end on an empty page and start-up goes on.
        QTest::newRow("coffee shop staff") << "coffee"
                                           << "박커피님 로그인!" << 5 << "TabSheet_BI_Empty";
    }

    void signInThenWork()
    {
        QFETCH(QString, id);
        QFETCH(QString, greeting);
        QFETCH(int, level);
        QFETCH(QString, salesPage);
        // Returns only once the dialog has closed, so every check below sees the signed-in window.
        TForm_Main* w = shownAs(id);

        QVERIFY(w->isVisible());
        QCOMPARE(child<QLabel>(w, QStringLiteral("RzStatusPane1"))->text(), greeting);
        QCOMPARE(w->gLoginLevel, level);
        // The dialog survives hidden, still holding the signed-in id.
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
            // Measured while the dialog is up; the window's centre is compared after show()
            // returns, when the window is in place.
            dialogCentre = dialog->frameGeometry().center();
            dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_user"))->setText("boss");
            dialog->findChild<QLineEdit*>(QStringLiteral("RzEdit_password"))->setText("pw");
            // Signs in with the OK button instead of Return, the other way a user accepts the
            // dialog.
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
        // Right after the sign-in the body still carries the blur effect; it goes away on its own
        // within 5 seconds.
        QVERIFY(qobject_cast<QGraphicsBlurEffect*>(body->graphicsEffect()));
        QTRY_VERIFY_WITH_TIMEOUT(!body->graphicsEffect(), 5000);

        QSignalSpy closed(w, &TForm_Main::closed);
        // The first close is refused so that the blur can play; the window then hides by itself
        // and emits closed exactly once, with the effect removed.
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
        // The three ways to leave the sign-in dialog without signing in.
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
        // how is copied into the lambda, because it runs inside show() while the modal dialog is
        // up.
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

        // A cancelled sign-in closes the window, destroys the dialog (Form_Login becomes null) and
        // leaves no connection and no greeting.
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
        // Only the four exact lower-case keys change the screen; every other key, including case
        // variants, a trailing blank and the empty string, leaves the manage_bi screen shown
        // before it.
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
        // Starts from manage_bi, so a key that is ignored is visible as manage_bi still in front.
        w->ShowScreen(QStringLiteral("manage_bi"));
        w->ShowScreen(key);

        QCOMPARE(child<QFrame>(w, QStringLiteral("RzPanel0"))->isVisible(), home);
        QCOMPARE(child<QFrame>(w, QStringLiteral("RzPanel1"))->isVisible(), !home);
        QCOMPARE(currentPage(w, "RzPageControl_Main"), section);
        // Pages change through the program only; no tab widget shows its own tab bar.
        for (QTabWidget* control : w->findChildren<QTabWidget*>())
            QVERIFY2(!control->tabBar()->isVisible(), qPrintable(control->objectName()));
    }

    void navigationKeepsSubPages()
    {
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        // The BI button brings forward the page that was in front of the BI control, for boss the
        // all-workplaces sales list.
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
        // Going home and back keeps the last BI page, not the default one.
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
        // Every customer item lands on the one customer page.
        for (const char* item : {"Action1", "Item2", "Item4"})
            QTest::mouseClick(itemOf(customers, QString::fromLatin1(item)), Qt::LeftButton);
        QCOMPARE(currentPage(w, "RzPageControl_Main"), QStringLiteral("TabSheet_CRM"));
        QCOMPARE(currentPage(w, "RzPageControl_CRM"), QStringLiteral("TabSheet_CRM1_1"));

        for (QTabWidget* control : w->findChildren<QTabWidget*>())
            QVERIFY(!control->tabBar()->isVisible());
    }

    // Every action that brings a page forward triggers its own named handler,
    // and that handler brings the page forward whoever the sender.
    void namedHandlersBringTheirPages_data()
    {
        QTest::addColumn<int>("index");
        // One data row per named-handler entry, named after its action.
        for (std::size_t i = 0; i < std::size(namedHandlers); ++i)
            QTest::newRow(namedHandlers[i].action) << int(i);
    }

    void namedHandlersBringTheirPages()
    {
        QFETCH(int, index);
        const NamedHandler& named = namedHandlers[index];
        TForm_Main w;
        auto* pages = child<QTabWidget>(&w, QString::fromLatin1(named.control));
        auto* page = child<QWidget>(pages, QString::fromLatin1(named.page));
        // Moves the control to another page first, index 1 when the page is at index 0 and index 0
        // otherwise, so that each check proves the handler brought the page forward.
        const auto away = [pages, page] {
            pages->setCurrentIndex(pages->indexOf(page) == 0 ? 1 : 0);
            QVERIFY(pages->currentWidget() != page);
        };

        away();
        (w.*named.handler)(nullptr);
        QCOMPARE(pages->currentWidget(), page);

        away();
        // The same page through the action, which must reach the same handler.
        child<QAction>(&w, QString::fromLatin1(named.action))->trigger();
        QCOMPARE(pages->currentWidget(), page);
    }

    void setAuth_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("work");
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<QStringList>("enabledSales");
        QTest::addColumn<QString>("page");
        // The five sales actions in the order the action list holds them; the enabled ones are
        // compared in this order.
        const QStringList all = {"Action_Total_Sales", "Action_PCroom_Sales",
                                 "Action_Multiroom_Sales", "Action_CoffeeShop_Sales",
                                 "Action_Market_Sales"};
        // Levels up to 3, including 0 and -1, are unrestricted whatever the workplace.
        QTest::newRow("level 3") << 3 << "PC01" << false << all << "TabSheet_BI2_0";
        QTest::newRow("level 0") << 0 << "MU01" << false << all << "TabSheet_BI2_0";
        QTest::newRow("level -1") << -1 << "" << false << all << "TabSheet_BI2_0";
        QTest::newRow("level 4 PC")
            << 4 << "PC01" << true << QStringList{"Action_PCroom_Sales"} << "TabSheet_BI2_1";
        QTest::newRow("level 4 MU")
            << 4 << "MU01" << true << QStringList{"Action_Multiroom_Sales"} << "TabSheet_BI2_2";
        // A workplace id naming both PC and MU gives the PC room list only.
        QTest::newRow("level 4 MU and PC: PC first")
            << 4 << "MUPC01" << true << QStringList{"Action_PCroom_Sales"} << "TabSheet_BI2_1";
        // Lower-case "pc01" matches no type: every list stays enabled and the multiroom list is
        // shown, as with no workplace at all.
        QTest::newRow("level 9 small letters") << 9 << "pc01" << true << all << "TabSheet_BI2_2";
        // CO and MA enable only their own action but have no list, so the empty page is shown.
        QTest::newRow("level 4 CO: empty page")
            << 4 << "CO01" << true << QStringList{"Action_CoffeeShop_Sales"} << "TabSheet_BI_Empty";
        QTest::newRow("level 4 MA: empty page")
            << 4 << "MA01" << true << QStringList{"Action_Market_Sales"} << "TabSheet_BI_Empty";
        QTest::newRow("level 4 no workplace") << 4 << "" << true << all << "TabSheet_BI2_2";
    }

    void setAuth()
    {
        QFETCH(int, level);
        QFETCH(QString, work);
        QFETCH(bool, restricted);
        QFETCH(QStringList, enabledSales);
        QFETCH(QString, page);
        // Signed in by hand, so these rows need no members in the database.
        TForm_Main* w = signedIn(level, work);

        // Restricted levels lose the HR button and the business group, which is also closed; the
        // other toolbar buttons and the sales group stay enabled for all.
        QCOMPARE(child<QToolButton>(w, QStringLiteral("RzToolButton_HR"))->isEnabled(),
                 !restricted);
        auto* business = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI1"));
        QCOMPARE(business->isEnabled(), !restricted);
        QCOMPARE(business->isOpened(), !restricted);
        for (const char* name : {"RzToolButton_Home", "RzToolButton_BI", "RzToolButton1"})
            QVERIFY(child<QToolButton>(w, QString::fromLatin1(name))->isEnabled());
        QVERIFY(child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI3"))->isEnabled());

        QStringList enabled;
        // Collected in the action list's own order, so the comparison also checks that order.
        for (QAction* action :
             child<QObject>(w, QStringLiteral("ActionList_BI2"))->findChildren<QAction*>()) {
            if (action->isEnabled())
                enabled << action->objectName();
        }
        QCOMPARE(enabled, enabledSales);
        // A disabled action disables its item: the list cannot be chosen.
        auto* salesGroup = child<GroupBarGroup>(w, QStringLiteral("RzGroup_BI3"));
        for (QToolButton* item : salesGroup->findChildren<QToolButton*>()) {
            // Only buttons with a default action are sales items; the header has none and is
            // skipped.
            if (item->defaultAction())
                QCOMPARE(item->isEnabled(),
                         enabledSales.contains(item->defaultAction()->objectName()));
        }
        QCOMPARE(currentPage(w, "RzPageControl_BI"), page);
        // The access rules decide pages, not the screen: home stays in front.
        QVERIFY(!child<QFrame>(w, QStringLiteral("RzPanel1"))->isVisibleTo(w));

        // The header toggles an enabled group; a closed, disabled one stays closed.
        business->header()->click();
        // Closed either way: an enabled, opened group is closed by the click, and a disabled,
        // closed one ignores it.
        QVERIFY(!business->isOpened());
    }

    // Every level against every workplace type, and every way into a page: the
    // toolbar, each group's header and items, every action, the page shown by
    // default, the page controls' own keys, a day opened in a calendar (by
    // double-click, by Enter, or asked for by a page the user never saw) and
    // the window restored. The pages expected are written out here from the
    // rules, not taken from the program.
    void everyWayIntoAPageObeysTheRules_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("reachable");
        // The reachable pages are written out from the rules: levels up to 3 reach the 3 HR, 6
        // overview and 3 list pages, the others only their workplace's own page; every level
        // reaches the customer page.
        const QStringList hr = {"TabSheet_HR1_1", "TabSheet_HR1_2", "TabSheet_HR1_3"};
        const QStringList overviews = {"TabSheet_BI1_0", "TabSheet_BI1_1", "TabSheet_BI1_2",
                                       "TabSheet_BI1_3", "TabSheet_BI1_4", "TabSheet_BI1_5"};
        const QStringList lists = {"TabSheet_BI2_0", "TabSheet_BI2_1", "TabSheet_BI2_2"};
        const QStringList customers = {"TabSheet_CRM1_1"};
        // PC and MU reach their own list, CO and MA only the empty page, and an unknown or missing
        // workplace reaches every list.
        const QHash<QString, QStringList> ownPages = {{"PC", {"TabSheet_BI2_1"}},
                                                      {"MU", {"TabSheet_BI2_2"}},
                                                      {"CO", {"TabSheet_BI_Empty"}},
                                                      {"MA", {"TabSheet_BI_Empty"}},
                                                      {"other", lists},
                                                      {"none", lists}};
        for (int level : accessLevels) {
            for (const auto& [type, work] : accessWorkplaces) {
                QStringList reachable =
                    (level <= 3 ? hr + overviews + lists : ownPages.value(type)) + customers;
                // Sorted, to compare with the sorted set of pages seen.
                reachable.sort();
                // 48 rows: one for each level and each workplace type.
                QTest::addRow("level %d, %s", level, qPrintable(type))
                    << accessMember(level, type) << reachable;
            }
        }
    }

    void everyWayIntoAPageObeysTheRules()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, reachable);
        const QDate day = QDate::currentDate().addDays(-1);
        // A record on the day before today gives the calendars a day that can be opened.
        const auto clean = oneRecordOn(day);
        TForm_Main* w = shownAs(id);
        // shownAs returns once the dialog has ended; the window may become visible only after its
        // show handler has finished.
        QTRY_VERIFY(w->isVisible());

        const QList<QTabWidget*> controls = {
            child<QTabWidget>(w, QStringLiteral("RzPageControl_HR")),
            child<QTabWidget>(w, QStringLiteral("RzPageControl_BI")),
            child<QTabWidget>(w, QStringLiteral("RzPageControl_CRM"))};
        QSet<QString> reached;
        // After events have run, records the page in front of each control, but only if that page
        // is actually visible.
        const auto look = [&] {
            QApplication::processEvents();
            for (QTabWidget* control : controls) {
                if (control->currentWidget()->isVisible())
                    reached.insert(control->currentWidget()->objectName());
            }
        };
        // The keys with which a page control moves between its pages.
        const auto pageKeys = [&] {
            for (QTabWidget* control : controls) {
                QWidget* page = control->currentWidget();
                if (!page->isVisible())
                    continue;
                for (int i = 0; i < control->count(); ++i) {
                    // Sent to the current page each time, since the page in front changes between
                    // keys.
                    QTest::keyClick(control->currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
                    look();
                    QTest::keyClick(control->currentWidget(), Qt::Key_Backtab,
                                    Qt::ControlModifier | Qt::ShiftModifier);
                    look();
                }
            }
        };
        const QStringList buttons = {"RzToolButton_Home", "RzToolButton_HR", "RzToolButton_BI",
                                     "RzToolButton1"};
        for (const QString& name : buttons) {
            child<QToolButton>(w, name)->click();
            look();
            pageKeys();
            for (GroupBarGroup* group : w->findChildren<GroupBarGroup*>()) {
                if (!group->isVisible())
                    continue;
                // The header is clicked twice so the group is seen both toggled and back; a group
                // left closed is reopened so its items are visible.
                for (int i = 0; i < 2; ++i) {
                    group->header()->click();
                    look();
                }
                if (!group->isOpened())
                    group->header()->click();
                for (QToolButton* item : group->findChildren<QToolButton*>()) {
                    if (item == group->header() || !item->isVisible())
                        continue;
                    // Each item is chosen by mouse and by Space, and the page keys are tried from
                    // wherever it led.
                    item->click();
                    look();
                    QTest::keyClick(item, Qt::Key_Space);
                    look();
                    pageKeys();
                }
            }
        }
        // Every action, however it might be triggered, with its screen shown.
        for (const QString& name : buttons) {
            for (QAction* action : w->findChildren<QAction*>()) {
                // Each action is triggered once with each toolbar screen shown, whether or not any
                // visible control offers it.
                if (action->objectName().startsWith(QLatin1String("Action"))) {
                    child<QToolButton>(w, name)->click();
                    action->trigger();
                    look();
                }
            }
        }
        // Days opened in the calendars: by hand where a calendar can be seen,
        // and asked for by every page.
        child<QToolButton>(w, QStringLiteral("RzToolButton_BI"))->click();
        for (overview::OverviewPage* page : w->findChildren<overview::OverviewPage*>()) {
            if (page->isVisible()) {
                // The overview loads after the page comes up; the calendar cannot be clicked until
                // it has.
                QTRY_VERIFY(!page->overview().workplaces.isEmpty());
                // The first workplace row on the month's first day.
                const QModelIndex cell =
                    page->calendarModel->index(0, page->calendarModel->firstDayColumn());
                const QPoint at = page->calendarView->visualRect(cell).center();
                QTest::mouseClick(page->calendarView->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(page->calendarView->viewport(), Qt::LeftButton, {}, at);
                look();
            }
            // Emitted for every page, visible or not, as if a page the user never saw asked for
            // the day.
            emit page->dayOpened(QStringLiteral("PC01"), day);
            look();
            QTest::keyClick(page->calendarView, Qt::Key_Return);
            look();
        }
        // Minimising and restoring must not bring forward any page the rules forbid.
        w->showMinimized();
        w->showNormal();
        look();

        QStringList seen(reached.begin(), reached.end());
        seen.sort();
        // Joined with blanks, so a failure shows both lists of pages in full.
        QCOMPARE(seen.join(u' '), reachable.join(u' '));
        // Nothing the user may not see was read behind the scenes either.
        if (!reachable.contains(QStringLiteral("TabSheet_BI1_0"))) {
            for (const overview::OverviewPage* page : w->findChildren<overview::OverviewPage*>())
                QVERIFY(page->overview().workplaces.isEmpty());
        }
        if (!reachable.contains(QStringLiteral("TabSheet_BI2_0")))
            QCOMPARE(w->salesTotal->grid->rowCount(), 2);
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
        // The record makes PC01 appear in the overview and gives the day list one row.
        const auto clean = oneRecordOn(day);
        TForm_Main* w = shownAs(id);
        w->ShowScreen(QStringLiteral("manage_bi"));
        const QList<overview::OverviewPage*> pages = w->findChildren<overview::OverviewPage*>();
        // The six overview pages exist for both members; only whether they can be reached differs.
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
        // The first of the current month: on the 17th, addDays(1 - 17) goes back 16 days to the
        // 1st.
        QCOMPARE(total->overview().month,
                 QDate::currentDate().addDays(1 - QDate::currentDate().day()));
        QStringList shown;
        for (const overview::WorkplaceMonth& place : total->overview().workplaces)
            shown << place.id;
        QVERIFY2(shown.contains(QStringLiteral("PC01")), qPrintable(shown.join(u',')));

        // A day opened on it: the sales list of all workplaces for that day.
        emit total->dayOpened(QStringLiteral("PC01"), day);
        // A day opened from the total overview lists every workplace, so the all-workplaces list
        // comes forward.
        QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_0"));
        QCOMPARE(w->salesTotal->grid->rowCount(), 3); // header, the record, the total
        // cell takes the column first, then the row: row 1 is the one record, and row 2 is the
        // total row.
        QCOMPARE(w->salesTotal->grid->cell(3, 1), day.toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(w->salesTotal->grid->cell(7, 2), QStringLiteral("7"));
    }

    // A day opened in the calendar lists exactly the records its cell counts,
    // and the list's total row adds up to the cell's figures: ids that begin
    // other ids, wildcard characters in ids, records without a workplace and
    // a record whose staff member is gone, an id gone from the workplaces in
    // two spellings.
    void aDayOpenedListsExactlyItsCell()
    {
        const QDate day = QDate::currentDate().addDays(-1);
        const QString d = day.toString(QStringLiteral("yyyyMMdd"));
        const QString other = day.addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        // The rows cover ids that are prefixes of others (PC01, PC010), LIKE wildcards (X_1, Y%1)
        // next to ids they would match, records without a workplace (blank, NULL, empty), a member
        // who is not in the member table, and a record on another day that must stay out.
        testdb::exec(
            QStringLiteral(
                "INSERT INTO work (ID, WORK_NAME) VALUES ('PC01', '강남'), ('PC010', '강남2'),"
                " ('X_1', '엑스'), ('XA1', '엑스에이'), ('Y%1', '와이'), ('YA1', '와이에이');"
                "INSERT INTO sales (WORK_ID, SALE_DATE, MEMBER_ID, SALE_AMT, CARD_AMT, CASH_AMT,"
                " ETC_AMT, SPEND_AMT, CLOSING_AMT) VALUES"
                " ('PC01', DAY, 'boss', 100, 60, 40, 1, 10, 90),"
                " ('PC01', DAY, 'gone', 50, 50, 0, 2, 0, 50),"
                " ('PC01', OTHER, 'boss', 999, 999, 0, 0, 0, 999),"
                " ('PC010', DAY, 'boss', 100, 100, 0, 0, 0, 100),"
                " ('X_1', DAY, 'boss', 10, 10, 0, 0, 0, 10),"
                " ('XA1', DAY, 'boss', 20, 20, 0, 0, 0, 20),"
                " ('Y%1', DAY, 'boss', 30, 30, 0, 0, 0, 30),"
                " ('YA1', DAY, 'boss', 40, 40, 0, 0, 0, 40),"
                " ('zz09', DAY, 'boss', 3, 3, 0, 0, 0, 3),"
                " ('ZZ09 ', DAY, 'boss', 4, 4, 0, 0, 0, 4),"
                " ('  ', DAY, 'boss', 5, 5, 0, 0, 0, 5),"
                " (NULL, DAY, 'boss', 1, 1, 0, 0, 0, 1),"
                " ('', DAY, 'gone', 2, 2, 0, 0, 0, 2)")
                .replace(QStringLiteral("DAY"), d)
                .replace(QStringLiteral("OTHER"), other));
        // Removes everything this test inserted, even when a check fails partway through.
        const auto clean = qScopeGuard(
            [] { testdb::exec(QStringLiteral("DELETE FROM sales; DELETE FROM work")); });
        TForm_Main* w = shownAs(QStringLiteral("boss"));
        w->ShowScreen(QStringLiteral("manage_bi"));
        child<QAction>(w, QStringLiteral("Action_Total"))->trigger();
        auto* page = child<overview::OverviewPage>(w, QStringLiteral("OverviewPage_Total"));
        // Waits for the overview to load before reading its figures.
        QTRY_VERIFY(!page->overview().workplaces.isEmpty());
        const overview::MonthOverview month = page->overview();
        // The cell of the chosen day: with the day being the 5th, the column is firstDayColumn() +
        // 4.
        const int column = page->calendarModel->firstDayColumn() + day.day() - 1;
        QStringList groups;
        for (int row = 0; row < month.workplaces.size(); ++row) {
            const overview::WorkplaceMonth& place = month.workplaces[row];
            groups << place.id;
            // days is indexed from 0, so the 5th is index 4.
            const QList<overview::ClosingRecord>& records = place.days[day.day() - 1].records;
            std::array<qint64, 6> sums{};
            QStringList ids;
            for (const overview::ClosingRecord& r : records) {
                ids << QString::number(r.id);
                // The six figures in the same order as amountColumns below.
                const qint64 amounts[] = {r.sale, r.card, r.cash, r.coupon, r.spend, r.closing};
                for (std::size_t i = 0; i < sums.size(); ++i)
                    sums[i] += amounts[i];
            }

            // Opened by a double-click on the cell, as a manager does.
            child<QAction>(w, QStringLiteral("Action_Total"))->trigger();
            const QModelIndex cell = page->calendarModel->index(row, column);
            // Confirms that the model row matches the workplace whose records were summed.
            QCOMPARE(cell.data(overview::CalendarModel::WorkIdRole).toString(), place.id);
            // Scrolled into view first, so the cell's rectangle lies inside the viewport when
            // clicked.
            page->calendarView->scrollTo(cell);
            const QPoint at = page->calendarView->visualRect(cell).center();
            QTest::mouseClick(page->calendarView->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(page->calendarView->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(currentPage(w, "RzPageControl_BI"), QStringLiteral("TabSheet_BI2_0"));

            const StringGrid* grid = w->salesTotal->grid;
            QStringList listed;
            // Rows between the header and the total row: column 1 holds each record's id.
            for (int r = 1; r < grid->rowCount() - 1; ++r)
                listed << grid->cell(1, r);
            QVERIFY2(listed == ids,
                     qPrintable(QStringLiteral("%1: %2 / %3")
                                    .arg(place.id, listed.join(u','), ids.join(u','))));
            // An empty list has no total row to check.
            if (ids.isEmpty())
                continue;
            const int total = grid->rowCount() - 1;
            // The total row names the workplace, or the fixed no-workplace text when the id is
            // empty.
            QCOMPARE(grid->cell(2, total),
                     place.id.isEmpty() ? QStringLiteral("(사업장 없음)") : place.id);
            const int amountColumns[] = {7, 8, 9, 10, 12, 13};
            for (std::size_t i = 0; i < sums.size(); ++i)
                QCOMPARE(grid->cell(amountColumns[i], total), QString::number(sums[i]));
        }
        // Every record of the day is in exactly one cell.
        for (const char* id : {"PC01", "PC010", "X_1", "XA1", "Y%1", "YA1", ""})
            QVERIFY2(groups.contains(QString::fromUtf8(id)), id);
    }

    void connectingTwiceKeepsOneConnection()
    {
        TForm_Main w;
        // Called twice on the same window; the server's CONNECTION_ID must stay the same, showing
        // that the second call kept the existing connection.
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
            // The server is away only within this scope; the failed connect must leave no
            // connection and no message in the status pane.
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
        // The clock's text must parse in this format and change by itself within 3 seconds.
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
        // Focus moves only within the active window, so the window is made active first.
        QApplication::setActiveWindow(w);
        auto* last = w->findChild<QWidget*>(control);
        QVERIFY(last && last->isVisible());
        last->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), last);
        // Tab must move focus off the last control, and Backtab must bring it straight back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != last);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), last);
    }

    // The width a label's text takes, rich text as it is laid out.
    static int textWidth(const QLabel* label)
    {
        // Labels in AutoText count as rich text when Qt would lay them out as such.
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->fontMetrics().horizontalAdvance(label->text());
        QTextDocument document;
        document.setDefaultFont(label->font());
        // A margin of 0 and the label's font make the document's ideal width the text's width
        // alone, rounded up.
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
        // The entry dialogs are built but never shown; their widths come from their own layout.
        auto entry = std::make_unique<TForm_Sales>();
        auto spend = std::make_unique<TForm_Spend>();
        // The main window, the sign-in dialog and the two entry dialogs are each checked widget by
        // widget.
        for (QWidget* window :
             {static_cast<QWidget*>(w), static_cast<QWidget*>(Form_Login),
              static_cast<QWidget*>(entry.get()), static_cast<QWidget*>(spend.get())}) {
            for (QWidget* c : window->findChildren<QWidget*>()) {
                // Qt's own dialogs (the file dialogs) lay themselves out when shown.
                if (c->window() != window)
                    continue;
                int needed = 0;
                // A label needs its text width plus margins, frame and contents margins on both
                // sides; labels showing a pixmap are skipped.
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

    // Every box that tells of a failure carries the program's name as its
    // caption, wherever it comes from.
    void messageBoxesCarryOneCaption_data()
    {
        QTest::addColumn<int>("source");
        QTest::newRow("failure escaping an event handler") << 0;
        QTest::newRow("entry dialog message") << 1;
    }

    void messageBoxesCarryOneCaption()
    {
        QFETCH(int, source);
        QString caption;
        // Each box is closed as soon as it shows, after its caption has been read, so neither
        // source blocks the test.
        auto watch = modal::whenShown([&](QWidget* box) {
            caption = box->windowTitle();
            box->close();
        });
        // Source 0 is the application-wide failure box, source 1 the entry dialogs' message box.
        if (source == 0)
            Application::showFailure(QStringLiteral("x"));
        else
            entry::showMessage(nullptr, QStringLiteral("x"));
        QCOMPARE(caption, QStringLiteral("TELU ERP"));
    }

    void qtsOwnDialogsSpeakKorean()
    {
        // The tests run under LANG=C.UTF-8: English unless the program says otherwise.
        QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                        QMessageBox::Ok | QMessageBox::Cancel);
        // Qt's standard button texts must come out in Korean although the tests run under a C
        // locale.
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("확인"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("취소"));
        QFileDialog files;
        // Qt's own dialog, not the platform's, so its button box is a child that can be found.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        const auto* buttons = files.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QVERIFY2(buttons->button(QDialogButtonBox::Save)->text().contains(QStringLiteral("저장")),
                 qPrintable(buttons->button(QDialogButtonBox::Save)->text()));
        QCalendarWidget calendar;
        // Day 1 is Monday, so the calendar's locale must give the Korean name.
        QCOMPARE(calendar.locale().dayName(1, QLocale::LongFormat), QStringLiteral("월요일"));
    }
};

int main(int argc, char** argv)
{
    // The program's own application object is created first, so every test runs with whatever it
    // sets up.
    Application app(argc, argv);
    TestApp test;
    // Records the source folder, so that test data can be found from the running binary.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app.moc"

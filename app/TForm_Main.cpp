/*
 * Builds and runs the main window. A fixed-size body holds the toolbar, the table-built client
 * area and a status bar; the three sales lists are wired to the ledger, and the business overview
 * is added later. The first request to show runs the sign-in dialog once. Only after a successful
 * sign-in does the window appear, apply the user's access rules and open the database connection.
 * Toolbar buttons switch screens through ShowScreen, group items bring pages forward through
 * ClientArea, and sales buttons, grids and keys forward to the ledger together with their page.
 * Showing and closing both run a blur over the body, and a close waits for the blur to end.
 */
#include "app/TForm_Main.h"

#include "app/ClientArea.h"
#include "base/WorkplaceKinds.h"
#include "entry/TForm_Sales.h"
#include "ledger/SalesExport.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "overview/OverviewBoard.h"
#include "widgets/StringGrid.h"
#include "widgets/TabChain.h"

#include "signin/TForm_Login.h"
#include "store/Failure.h"
#include "store/ServerWait.h"
#include "widgets/ClockStatus.h"
#include "widgets/GroupBarGroup.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

TForm_Main* Form_Main = nullptr;

namespace {

// Length of the show and close transitions, in milliseconds.
constexpr int transitionMs = 1000;
// The blur radius a showing window starts from and a closing one ends at.
constexpr qreal blurRadius = 50;

// The selectors match object names, so renaming a widget drops its style.
const char* const mainStyleSheet = R"(
QToolBar#RzToolbar1 {
    border: none;
    border-top: 2px groove #b9bec6;
    padding: 0px;
    spacing: 0px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5dae2);
}
QStatusBar#RzStatusBar2 {
    border: none;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f7f8fa, stop:1 #d5dae2);
}
QStatusBar#RzStatusBar2::item { border: none; }
QFrame#RzPanel0, QFrame#RzPanel1 { border: 1px solid #a9afb8; background: #f3f4f6; }
QWidget#groupItems { background: #ffffff; }
QToolButton#groupHeader {
    font-weight: bold;
    border: 1px solid #9aa3ae;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfe, stop:1 #cfd6df);
    padding-left: 4px;
}
)";

} // namespace

TForm_Main::TForm_Main(QWidget* parent, signin::RememberedLogin remembered)
    : QMainWindow(parent), m_remembered(std::move(remembered))
{
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(QStringLiteral("TELU ERP System"));
    setWindowIcon(QIcon(QStringLiteral(":/app/icons/telu.svg")));
    // The size is fixed because the toolbar buttons and status panes are placed by hand for it;
    // the clock, for example, starts at 823 and with its width of 150 ends at 973.
    setFixedSize(973, 595);
    move(300, 138);
    setStyleSheet(QString::fromLatin1(mainStyleSheet));

    // One body holds toolbar, client area and status bar, so that the show and
    // hide transition blurs the whole window at once.
    m_body = new QWidget(this);
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(m_body);

    // The toolbar, client area and status bar come before the sales pages, which take the status
    // pane and the three sales sheets.
    buildToolbar();
    layout->addWidget(RzToolbar1);
    auto* client = new QWidget(m_body);
    buildClientArea(client);
    layout->addWidget(client, 1);
    buildStatusBar();
    layout->addWidget(RzStatusBar2);
    buildSalesPages();
}

void TForm_Main::buildSalesPages()
{
    // SalesPages builds the three lists into the sales sheets. The members assigned below are
    // aliases of what it built.
    m_salesPages = new SalesPages(&UniConnection1, &UniQuery1, RzStatusPane1,
                                  {TabSheet_BI2_0, TabSheet_BI2_1, TabSheet_BI2_2}, this);
    salesTotal = m_salesPages->total;
    salesPCroom = m_salesPages->pcRoom;
    salesMultiroom = m_salesPages->multiroom;
    AdvPopupMenu1 = m_salesPages->popupMenu;
    popToExcel = m_salesPages->exportAction;
    connect(popToExcel, &QAction::triggered, this, &TForm_Main::popToExcelClick);
    AdvGridExcelIO1 = new SalesExport(this, this);

    m_ledger = m_salesPages->ledger;
    // The ledger opens a record through the global sales dialog: the id is set before exec, and
    // the dialog's result is returned.
    m_ledger->setSalesDialog([](const QString& id) {
        Form_Sales->gIDNum = id;
        return Form_Sales->exec();
    });

    // Binds a member function to this window, giving a callable that a page can invoke.
    const auto handler = [this](auto method) { return std::bind_front(method, this); };
    m_salesPages->wire(salesTotal, {.search = handler(&TForm_Main::RzBitBtn_SearchClick),
                                    .insert = handler(&TForm_Main::RzBitBtn_InsertClick),
                                    .remove = handler(&TForm_Main::RzBitBtn_DeleteClick),
                                    .open = handler(&TForm_Main::SG_Total_SalesDblClickCell),
                                    .mark = handler(&TForm_Main::SG_Total_SalesCheckBoxClick),
                                    .gridKey = handler(&TForm_Main::SG_Total_SalesKeyDown),
                                    .workKey = handler(&TForm_Main::RzComboBox_WorkKeyDown),
                                    .dateKey = handler(&TForm_Main::RzDTE_SaleDateKeyDown),
                                    .memberKey = handler(&TForm_Main::RzEdit_MemberKeyDown)});
    // The PC room and multiroom pages reuse the total list's grid key handler, which only closes
    // the window on Escape.
    m_salesPages->wire(salesPCroom,
                       {.search = handler(&TForm_Main::RzBitBtn_Search_PCroomClick),
                        .insert = handler(&TForm_Main::RzBitBtn_Insert_PCroomClick),
                        .remove = handler(&TForm_Main::RzBitBtn_Delete_PCroomClick),
                        .open = handler(&TForm_Main::SG_PCroom_SalesDblClickCell),
                        .mark = handler(&TForm_Main::SG_PCroom_SalesCheckBoxClick),
                        .gridKey = handler(&TForm_Main::SG_Total_SalesKeyDown),
                        // The workplace and date fields of this page take no keys.
                        .workKey = {},
                        .dateKey = {},
                        .memberKey = handler(&TForm_Main::RzEdit_Member_PCroomKeyDown)});
    m_salesPages->wire(salesMultiroom,
                       {.search = handler(&TForm_Main::RzBitBtn_Search_MultiroomClick),
                        .insert = handler(&TForm_Main::RzBitBtn_Insert_MultiroomClick),
                        .remove = handler(&TForm_Main::RzBitBtn_Delete_MultiroomClick),
                        .open = handler(&TForm_Main::SG_Multiroom_SalesDblClickCell),
                        .mark = handler(&TForm_Main::SG_Multiroom_SalesCheckBoxClick),
                        .gridKey = handler(&TForm_Main::SG_Total_SalesKeyDown),
                        // The workplace and date fields of this page take no keys.
                        .workKey = {},
                        .dateKey = {},
                        .memberKey = handler(&TForm_Main::RzEdit_Member_MultiroomKeyDown)});
}

void TForm_Main::buildOverviewPages()
{
    // Built once; later calls reuse the same board.
    if (m_overview)
        return;
    // One overview page for each workplace kind, in its sheet.
    std::array<QWidget*, overview::businessKindCount> sheets;
    // Sheet i is TabSheet_BI1_i, so the overview of kind 2, for example, goes into TabSheet_BI1_2.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        sheets[i] = m_area->page(QStringLiteral("TabSheet_BI1_%1").arg(i));
    m_overview =
        new overview::OverviewBoard(&UniConnection1, &UniQuery1, RzStatusPane1, sheets, this);
    connect(m_overview, &overview::OverviewBoard::dayOpened, this, &TForm_Main::openSalesOfDay);
}

void TForm_Main::openSalesOfDay(const QString& workId, QDate day)
{
    // Action_Execute brings a page forward even when its action is disabled, so the rules are
    // checked here. Before SetAuth there are no rules, and nothing opens.
    if (!m_access || !m_access->mayOpenDays())
        return;
    Action_Execute(m_salesActions[AccessRules::TotalSales]);
    m_ledger->searchDay(salesTotal, workId, day);
}

bool TForm_Main::initComponents(int vp_iInitGb)
{
    return m_ledger->initComponents(vp_iInitGb);
}

// Each search, insert and delete button forwards to the ledger with the page it sits on.
void TForm_Main::RzBitBtn_SearchClick()
{
    m_ledger->search(salesTotal);
}
void TForm_Main::RzBitBtn_Search_PCroomClick()
{
    m_ledger->search(salesPCroom);
}
void TForm_Main::RzBitBtn_Search_MultiroomClick()
{
    m_ledger->search(salesMultiroom);
}
void TForm_Main::RzBitBtn_InsertClick()
{
    m_ledger->insertRecord(salesTotal);
}
void TForm_Main::RzBitBtn_Insert_PCroomClick()
{
    m_ledger->insertRecord(salesPCroom);
}
void TForm_Main::RzBitBtn_Insert_MultiroomClick()
{
    m_ledger->insertRecord(salesMultiroom);
}
void TForm_Main::RzBitBtn_DeleteClick()
{
    m_ledger->deleteTicked(salesTotal);
}
void TForm_Main::RzBitBtn_Delete_PCroomClick()
{
    m_ledger->deleteTicked(salesPCroom);
}
void TForm_Main::RzBitBtn_Delete_MultiroomClick()
{
    m_ledger->deleteTicked(salesMultiroom);
}

// The column is ignored; the row alone picks the record.
void TForm_Main::SG_Total_SalesDblClickCell(int ARow, int)
{
    m_ledger->openRecord(salesTotal, ARow);
}

void TForm_Main::SG_PCroom_SalesDblClickCell(int ARow, int)
{
    m_ledger->openRecord(salesPCroom, ARow);
}

void TForm_Main::SG_Multiroom_SalesDblClickCell(int ARow, int)
{
    m_ledger->openRecord(salesMultiroom, ARow);
}

void TForm_Main::SG_Total_SalesCheckBoxClick(int, int ARow, bool State)
{
    m_ledger->markRow(salesTotal, ARow, State);
}

void TForm_Main::SG_PCroom_SalesCheckBoxClick(int, int ARow, bool State)
{
    m_ledger->markRow(salesPCroom, ARow, State);
}

void TForm_Main::SG_Multiroom_SalesCheckBoxClick(int, int ARow, bool State)
{
    m_ledger->markRow(salesMultiroom, ARow, State);
}

// Escape closes the window, which starts the closing transition. Other keys are left alone.
void TForm_Main::SG_Total_SalesKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        close();
}

// Escape closes the window, and Return or Enter runs the given search. Enter in the PC room member
// field, for example, searches the PC room list.
void TForm_Main::filterKey(int key, void (TForm_Main::*search)())
{
    if (key == Qt::Key_Escape)
        close();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        (this->*search)();
}

void TForm_Main::RzComboBox_WorkKeyDown(int key)
{
    filterKey(key, &TForm_Main::RzBitBtn_SearchClick);
}

void TForm_Main::RzDTE_SaleDateKeyDown(int key)
{
    filterKey(key, &TForm_Main::RzBitBtn_SearchClick);
}

void TForm_Main::RzEdit_MemberKeyDown(int key)
{
    filterKey(key, &TForm_Main::RzBitBtn_SearchClick);
}

void TForm_Main::RzEdit_Member_PCroomKeyDown(int key)
{
    filterKey(key, &TForm_Main::RzBitBtn_Search_PCroomClick);
}

void TForm_Main::RzEdit_Member_MultiroomKeyDown(int key)
{
    filterKey(key, &TForm_Main::RzBitBtn_Search_MultiroomClick);
}

void TForm_Main::popToExcelClick()
{
    // The list written is the one on which the menu was opened.
    const StringGrid* grid = StringGrid::popupGrid(AdvPopupMenu1);
    // When popupGrid gives no grid, the total list is written.
    AdvGridExcelIO1->run(grid ? grid : salesTotal->grid);
}

TForm_Main::~TForm_Main() = default;

// Each button is 60 by 40 at y 2 in the 44-high toolbar, placed at `left`. The home button sits at
// 4, the spacer runs from 64 to 72, then come HR at 72, business at 132 and customers at 192.
QToolButton* TForm_Main::addToolButton(const QString& name, const QString& caption,
                                       const QString& icon, const QString& hint, int left)
{
    auto* button = new QToolButton(RzToolbar1);
    button->setObjectName(name);
    button->setGeometry(left, 2, 60, 40);
    button->setText(caption);
    button->setIcon(QIcon(QStringLiteral(":/app/icons/") + icon));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // With no focus of its own, a button click leaves keyboard focus in the field being edited.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    // An empty hint sets no property, as for the customers button.
    if (!hint.isEmpty())
        button->setProperty("hintValue", hint);
    return button;
}

void TForm_Main::buildToolbar()
{
    RzToolbar1 = new QToolBar(m_body);
    RzToolbar1->setObjectName(QStringLiteral("RzToolbar1"));
    RzToolbar1->setFixedHeight(44);
    RzToolbar1->setMovable(false);
    RzToolbar1->setFloatable(false);

    // The buttons sit at their designed places: QToolBar's own layout would
    // add the style's margins and item spacing.
    RzToolButton_Home = addToolButton(QStringLiteral("RzToolButton_Home"), QStringLiteral("홈"),
                                      QStringLiteral("home.svg"), QStringLiteral("0"), 4);
    RzSpacer1 = new QWidget(RzToolbar1);
    RzSpacer1->setObjectName(QStringLiteral("RzSpacer1"));
    RzSpacer1->setGeometry(64, 10, 8, 25);
    RzToolButton_HR = addToolButton(QStringLiteral("RzToolButton_HR"), QStringLiteral("인사관리"),
                                    QStringLiteral("hr.svg"), QStringLiteral("100"), 72);
    RzToolButton_BI = addToolButton(QStringLiteral("RzToolButton_BI"), QStringLiteral("사업관리"),
                                    QStringLiteral("bi.svg"), QStringLiteral("200"), 132);
    RzToolButton1 = addToolButton(QStringLiteral("RzToolButton1"), QStringLiteral("고객관리"),
                                  QStringLiteral("crm.svg"), QString(), 192);

    connect(RzToolButton_Home, &QToolButton::clicked, this, &TForm_Main::RzToolButton_HomeClick);
    connect(RzToolButton_HR, &QToolButton::clicked, this, &TForm_Main::RzToolButton_HRClick);
    connect(RzToolButton_BI, &QToolButton::clicked, this, &TForm_Main::RzToolButton_BIClick);
    connect(RzToolButton1, &QToolButton::clicked, this, &TForm_Main::RzToolButton1Click);
}

void TForm_Main::buildStatusBar()
{
    RzStatusBar2 = new QStatusBar(m_body);
    RzStatusBar2->setObjectName(QStringLiteral("RzStatusBar2"));
    RzStatusBar2->setFixedHeight(19);
    RzStatusBar2->setSizeGripEnabled(false);
    RzStatusBar2->setContentsMargins(0, 0, 0, 0);

    // Placed by hand: QStatusBar insets the panes it lays out itself. The
    // window cannot be resized, so the designed places hold.
    RzStatusPane1 = new QLabel(RzStatusBar2);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    // The pane runs from 0 to 681 and the clock from 823 to 973, the window's fixed width.
    RzStatusPane1->setGeometry(0, 0, 681, 19);

    RzClockStatus1 = new ClockStatus(RzStatusBar2);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setGeometry(823, 0, 150, 19);
}

void TForm_Main::buildClientArea(QWidget* client)
{
    m_area = std::make_unique<ClientArea>(client, this);
    RzPageControl_BI = m_area->control(QStringLiteral("RzPageControl_BI"));
    TabSheet_BI2_0 = m_area->page(QStringLiteral("TabSheet_BI2_0"));
    TabSheet_BI2_1 = m_area->page(QStringLiteral("TabSheet_BI2_1"));
    TabSheet_BI2_2 = m_area->page(QStringLiteral("TabSheet_BI2_2"));
    // Sales action i is found by the name ClientArea gave it, Action_<name of kind i>_Sales. This
    // keeps m_salesActions in the kinds' order, which AccessRules indexes.
    for (std::size_t i = 0; i < m_salesActions.size(); ++i)
        m_salesActions[i] = m_area->action(
            QStringLiteral("Action_%1_Sales").arg(QLatin1String(base::workplaceKinds[i].name)));
}

void TForm_Main::setVisible(bool visible)
{
    // The sign-in runs once, at the first request to show. FormShow may close the window before it
    // ever appears; the unsigned check below then stops the show.
    if (visible && !m_formShown) {
        m_formShown = true;
        FormShow();
    }
    // The window never shows work to anybody who has not signed in.
    if (visible && !m_signedIn)
        return;
    // Computed before the base call changes isVisible: only a window that was hidden blurs in,
    // from blurRadius down to 0.
    const bool appearing = visible && !isVisible();
    QMainWindow::setVisible(visible);
    if (appearing)
        runTransition(blurRadius, 0, false);
}

void TForm_Main::FormShow()
{
    Form_Login = new TForm_Login(this, m_remembered);
    // The window is not on screen yet: centre the dialog over where it will be.
    Form_Login->move(geometry().center() - Form_Login->rect().center());
    // Any result other than 1 deletes the dialog and closes the window. The window is not visible
    // yet, so closeEvent closes at once without a transition.
    if (Form_Login->exec() != 1) {
        delete Form_Login;
        close();
        return;
    }
    // Set first, so the pending show can go through. The dialog is kept, because SetAuth reads its
    // workplace id.
    m_signedIn = true;
    RzStatusPane1->setText(Form_Login->rc_LoginInfo.sLogin_Name + QStringLiteral("님 로그인!"));
    gLoginLevel = Form_Login->rc_LoginInfo.sLogin_Level;
    // Opens on the home panel. The rules and the database connection follow, in that order.
    ShowScreen(QStringLiteral("home"));
    SetAuth();
    DB_Connection();
}

void TForm_Main::ShowScreen(const QString& screen)
{
    for (QTabWidget* control : m_area->controls())
        control->tabBar()->hide();

    if (screen == QLatin1String("home")) {
        m_area->homePanel->setVisible(true);
        m_area->sectionPanel->setVisible(false);
        return;
    }
    // Maps a screen key to its sheet of the main page control. An unknown key changes nothing.
    static constexpr std::pair<const char*, const char*> sections[] = {
        {"manage_hr", "TabSheet_HR"}, {"manage_bi", "TabSheet_BI"}, {"manage_crm", "TabSheet_CRM"}};
    for (const auto& [key, sheet] : sections) {
        if (screen != QLatin1String(key))
            continue;
        m_area->homePanel->setVisible(false);
        m_area->sectionPanel->setVisible(true);
        m_area->controls().first()->setCurrentWidget(m_area->page(QLatin1String(sheet)));
        return;
    }
}

void TForm_Main::SetAuth()
{
    // Built once somebody has signed in: their charts took a third of the
    // time before the sign-in dialog could show.
    buildOverviewPages();
    // Without a sign-in dialog the workplace id is empty. No code then matches, so a user of level
    // 4 or more keeps every sales list.
    const QString work = Form_Login ? Form_Login->rc_LoginInfo.sLogin_Work : QString();
    m_access = AccessRules::forUser(gLoginLevel, work);
    const AccessRules& rules = *m_access;

    // The actions go with their button and group, so that nothing that
    // triggers an action reaches a page the user may not see.
    RzToolButton_HR->setEnabled(rules.hr);
    for (QAction* action : m_area->actionList(QStringLiteral("ActionList_HR1"))->actions())
        action->setEnabled(rules.hr);
    GroupBarGroup* businesses = m_area->group(QStringLiteral("RzGroup_BI1"));
    // A group the user may not reach is collapsed before it is disabled, so its items are not left
    // showing.
    if (!rules.businesses)
        businesses->setOpened(false);
    businesses->setEnabled(rules.businesses);
    for (QAction* action : m_area->actionList(QStringLiteral("ActionList_BI1"))->actions())
        action->setEnabled(rules.businesses);

    for (std::size_t i = 0; i < m_salesActions.size(); ++i)
        m_salesActions[i]->setEnabled(rules.sales[i]);

    switch (rules.start) {
    case AccessRules::StartPage::TotalSales:
    case AccessRules::StartPage::PCroomSales:
    case AccessRules::StartPage::MultiroomSales:
        // The first three start pages equal the kinds' indices; PCroomSales, for example, is 1 and
        // runs the PC room sales action.
        Action_Execute(m_salesActions[std::size_t(rules.start)]);
        break;
    case AccessRules::StartPage::Empty:
        RzPageControl_BI->setCurrentWidget(m_area->page(QStringLiteral("TabSheet_BI_Empty")));
        break;
    // Leaves the business control on TabSheet_BI2_2, the page ClientArea made current.
    case AccessRules::StartPage::AsBuilt:
        break;
    }
}

void TForm_Main::DB_Connection()
{
    // The window shows whatever the connect met: cancelled, it stays without
    // a connection, as when the server does not answer.
    try {
        UniConnection1.openFromSettings();
    } catch (const store::Failure& failure) {
        // Only a cancelled wait is swallowed. Any other failure is rethrown to the caller.
        if (failure.code() != store::wait::cancelledCode)
            throw;
    }
}

void TForm_Main::RzToolButton_HomeClick()
{
    ShowScreen(QStringLiteral("home"));
}
void TForm_Main::RzToolButton_HRClick()
{
    ShowScreen(QStringLiteral("manage_hr"));
}
void TForm_Main::RzToolButton_BIClick()
{
    ShowScreen(QStringLiteral("manage_bi"));
}
void TForm_Main::RzToolButton1Click()
{
    ShowScreen(QStringLiteral("manage_crm"));
}

void TForm_Main::Action_Execute(QObject* Sender)
{
    // qobject_cast gives null for a sender that is no action, and bringForward then does nothing.
    m_area->bringForward(qobject_cast<QAction*>(Sender));
}

// Each handler ignores its sender and looks up its own action, so a direct call brings forward the
// same page as a triggered one.
void TForm_Main::Action_HRInfoExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_HRInfoExecute));
}
void TForm_Main::Action_PersonInfoExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_PersonInfoExecute));
}
void TForm_Main::Action_CertificateExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_CertificateExecute));
}
void TForm_Main::Action_TotalExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_TotalExecute));
}
void TForm_Main::Action_PCroomExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_PCroomExecute));
}
void TForm_Main::Action_MultiroomExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_MultiroomExecute));
}
void TForm_Main::Action_CoffeeShopExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_CoffeeShopExecute));
}
void TForm_Main::Action_MarketExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_MarketExecute));
}
void TForm_Main::Action_RentPCExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_RentPCExecute));
}
void TForm_Main::Action_Total_SalesExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_Total_SalesExecute));
}
void TForm_Main::Action_PCroom_SalesExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_PCroom_SalesExecute));
}
void TForm_Main::Action_Multiroom_SalesExecute(QObject*)
{
    Action_Execute(m_area->actionOf(&TForm_Main::Action_Multiroom_SalesExecute));
}

void TForm_Main::runTransition(qreal from, qreal to, bool thenClose)
{
    // A new effect is made for each transition. setGraphicsEffect deletes any effect already
    // installed, and the old effect's animation goes with it.
    auto* effect = new QGraphicsBlurEffect(m_body);
    effect->setBlurRadius(from);
    m_body->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "blurRadius", effect);
    animation->setDuration(transitionMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // Queued: the effect owns the animation that is still finishing.
    connect(
        animation, &QAbstractAnimation::finished, this,
        [this, effect = QPointer<QGraphicsBlurEffect>(effect), thenClose] {
            // The QPointer and the comparison keep a finished older transition from removing the
            // effect of a newer one.
            if (effect && m_body->graphicsEffect() == effect)
                m_body->setGraphicsEffect(nullptr);
            if (thenClose) {
                // Lets the next closeEvent through instead of starting another transition.
                m_hidden = true;
                close();
            }
        },
        Qt::QueuedConnection);
    animation->start();
}

void TForm_Main::closeEvent(QCloseEvent* event)
{
    // A visible window ignores the first close and blurs out, and further closes during the blur
    // are ignored without restarting it. Once the blur ends, m_hidden lets the repeated close
    // through and closed is emitted.
    if (isVisible() && !m_hidden) {
        event->ignore();
        if (!m_closing) {
            m_closing = true;
            runTransition(0, blurRadius, true);
        }
        return;
    }
    QMainWindow::closeEvent(event);
    emit closed();
}

bool TForm_Main::focusNextPrevChild(bool next)
{
    // Tab and Backtab are handed to moveFocusAlongChain, and its result is returned.
    return moveFocusAlongChain(this, next);
}

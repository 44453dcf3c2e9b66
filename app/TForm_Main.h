#pragma once

#include "app/AccessRules.h"
#include "signin/RememberedLogin.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QDate>
#include <QMainWindow>
#include <memory>
#include <optional>

class ClientArea;
class QMenu;
class SalesExport;
class SalesLedger;
class SalesListPage;
class SalesPages;
namespace overview {
class OverviewBoard;
}
class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class ClockStatus;

// The main window: the frame (toolbar, status bar, the transition when it
// shows and closes) and the navigation between the screens and pages of its
// client area (app/ClientArea), which the access rules of the signed-in user
// decide. Its show handler runs the sign-in before the window appears;
// closing it ends the program.
class TForm_Main : public QMainWindow
{
    Q_OBJECT
public:
    // The sign-in it runs when shown remembers the user in `remembered`.
    explicit TForm_Main(QWidget* parent = nullptr,
                        signin::RememberedLogin remembered = signin::RememberedLogin());
    ~TForm_Main() override;

    // The signed-in user's level, copied once after the sign-in.
    int gLoginLevel = 0;

    // The window's own connection, opened once after the sign-in, and its query.
    store::Connection UniConnection1;
    store::Query UniQuery1{&UniConnection1};

    // Where every Part shows its messages to the user.
    QLabel* RzStatusPane1;

    // Business management pages; the three sales list pages go into
    // TabSheet_BI2_0 (all), TabSheet_BI2_1 (PC rooms), TabSheet_BI2_2 (multirooms).
    QTabWidget* RzPageControl_BI;
    QWidget* TabSheet_BI2_0;
    QWidget* TabSheet_BI2_1;
    QWidget* TabSheet_BI2_2;

    void FormShow();
    void ShowScreen(const QString& screen);
    void SetAuth();
    void DB_Connection();

    void RzToolButton_HomeClick();
    void RzToolButton_HRClick();
    void RzToolButton_BIClick();
    void RzToolButton1Click();

    // What every action that brings a page forward runs: brings the page of
    // the action `Sender` forward.
    void Action_Execute(QObject* Sender);

    // The named handlers of the actions that bring a page forward; each
    // brings its own action's page forward, whoever the sender.
    void Action_HRInfoExecute(QObject* Sender);
    void Action_PersonInfoExecute(QObject* Sender);
    void Action_CertificateExecute(QObject* Sender);
    void Action_TotalExecute(QObject* Sender);
    void Action_PCroomExecute(QObject* Sender);
    void Action_MultiroomExecute(QObject* Sender);
    void Action_CoffeeShopExecute(QObject* Sender);
    void Action_MarketExecute(QObject* Sender);
    void Action_RentPCExecute(QObject* Sender);
    void Action_Total_SalesExecute(QObject* Sender);
    void Action_PCroom_SalesExecute(QObject* Sender);
    void Action_Multiroom_SalesExecute(QObject* Sender);

    // The three sales list pages and the work behind them.
    SalesListPage* salesTotal;
    SalesListPage* salesPCroom;
    SalesListPage* salesMultiroom;
    QMenu* AdvPopupMenu1;
    QAction* popToExcel;
    SalesExport* AdvGridExcelIO1;

    bool initComponents(int vp_iInitGb);

    void RzBitBtn_SearchClick();
    void RzBitBtn_Search_PCroomClick();
    void RzBitBtn_Search_MultiroomClick();
    void RzBitBtn_InsertClick();
    void RzBitBtn_Insert_PCroomClick();
    void RzBitBtn_Insert_MultiroomClick();
    void RzBitBtn_DeleteClick();
    void RzBitBtn_Delete_PCroomClick();
    void RzBitBtn_Delete_MultiroomClick();
    void SG_Total_SalesDblClickCell(int ARow, int ACol);
    void SG_PCroom_SalesDblClickCell(int ARow, int ACol);
    void SG_Multiroom_SalesDblClickCell(int ARow, int ACol);
    void SG_Total_SalesCheckBoxClick(int ACol, int ARow, bool State);
    void SG_PCroom_SalesCheckBoxClick(int ACol, int ARow, bool State);
    void SG_Multiroom_SalesCheckBoxClick(int ACol, int ARow, bool State);
    void SG_Total_SalesKeyDown(int key);
    void RzComboBox_WorkKeyDown(int key);
    void RzDTE_SaleDateKeyDown(int key);
    void RzEdit_MemberKeyDown(int key);
    void RzEdit_Member_PCroomKeyDown(int key);
    void RzEdit_Member_MultiroomKeyDown(int key);
    void popToExcelClick();

    // Shows the sales list of all workplaces for one workplace and day, as a
    // day opened on a business overview page asks; nothing for a user who may
    // not reach both.
    void openSalesOfDay(const QString& workId, QDate day);

    // What the signed-in user may reach; empty before the sign-in.
    const std::optional<AccessRules>& access() const { return m_access; }

    void setVisible(bool visible) override;

signals:
    // The window has closed for good: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    signin::RememberedLogin m_remembered;
    std::optional<AccessRules> m_access;

    void buildToolbar();
    void buildClientArea(QWidget* client);
    void buildStatusBar();
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& icon,
                               const QString& hint, int left);
    void runTransition(qreal from, qreal to, bool thenClose);
    void buildSalesPages();
    // Once; later calls find them built.
    void buildOverviewPages();
    void filterKey(int key, void (TForm_Main::*search)());
    SalesPages* m_salesPages;
    overview::OverviewBoard* m_overview = nullptr;
    SalesLedger* m_ledger;

    QWidget* m_body;
    bool m_formShown = false;
    bool m_signedIn = false;
    bool m_closing = false;
    bool m_hidden = false;

    QToolBar* RzToolbar1;
    QToolButton* RzToolButton_Home;
    QWidget* RzSpacer1;
    QToolButton* RzToolButton_HR;
    QToolButton* RzToolButton_BI;
    QToolButton* RzToolButton1;
    QStatusBar* RzStatusBar2;
    ClockStatus* RzClockStatus1;

    // The pages and the group bars' actions.
    std::unique_ptr<ClientArea> m_area;
    // The sales group's actions, in the order of the workplace kinds.
    std::array<QAction*, AccessRules::SalesListCount> m_salesActions;
};

extern TForm_Main* Form_Main;

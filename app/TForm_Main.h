#pragma once

#include "app/AccessRules.h"
#include "signin/RememberedLogin.h"
#include "store/Connection.h"
#include "store/Query.h"

#include <QDate>
#include <QMainWindow>
#include <optional>

class GroupBar;
class GroupBarGroup;
class QMenu;
class SalesExport;
class SalesLedger;
class SalesListPage;
class SalesPages;
namespace overview {
class OverviewBoard;
}
class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class ClockStatus;

// The main window: toolbar, home screen, the three section screens with their
// group bars and page controls, and the status bar. Its show handler runs the
// sign-in before the window appears; closing it ends the program.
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
    using Handler = void (TForm_Main::*)(QObject*);

    signin::RememberedLogin m_remembered;
    std::optional<AccessRules> m_access;

    void buildToolbar();
    void buildClientArea(QWidget* client);
    void buildStatusBar();
    QWidget* buildSection(QWidget* page, const QString& suffix, GroupBar** bar, QTabWidget** pages);
    QWidget* addPage(QTabWidget* control, const QString& name);
    QToolButton* addToolButton(const QString& name, const QString& caption, const QString& icon,
                               const QString& hint, int left);
    QAction* addAction(QActionGroup* list, const QString& name, const QString& caption,
                       Handler handler);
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
    QFrame* RzPanel0;
    QFrame* RzPanel1;
    QStatusBar* RzStatusBar2;
    ClockStatus* RzClockStatus1;

    QTabWidget* RzPageControl_Main;
    QWidget* TabSheet_HR;
    QWidget* TabSheet_BI;
    QWidget* TabSheet_CRM;
    GroupBar* RzGroupBar_HR;
    GroupBar* RzGroupBar_BI;
    GroupBar* RzGroupBar_CRM;
    QTabWidget* RzPageControl_HR;
    QTabWidget* RzPageControl_CRM;
    GroupBarGroup* RzGroup_BI1;

    QWidget* TabSheet_HR1_1;
    QWidget* TabSheet_HR1_2;
    QWidget* TabSheet_HR1_3;
    QWidget* TabSheet_BI1_0;
    QWidget* TabSheet_BI1_1;
    QWidget* TabSheet_BI1_2;
    QWidget* TabSheet_BI1_3;
    QWidget* TabSheet_BI1_4;
    QWidget* TabSheet_BI1_5;
    // The business page of a user whose own type has no sales list.
    QWidget* TabSheet_BI_Empty;

    QActionGroup* ActionList_HR1;
    QActionGroup* ActionList_BI1;

    QAction* Action_Total_Sales;
    QAction* Action_PCroom_Sales;
    QAction* Action_Multiroom_Sales;
    QAction* Action_CoffeeShop_Sales;
    QAction* Action_Market_Sales;
};

extern TForm_Main* Form_Main;

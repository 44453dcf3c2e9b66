#pragma once

#include <QObject>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QWidget;
class SalesLedger;
class SalesListPage;
namespace store {
class Connection;
class Query;
} // namespace store

// The three sales list pages as the program shows them: each page in its
// sheet, the popup menu of their grids with its export item, and the ledger
// that does the work behind them. The main window, the tests and the
// benchmark all build the pages here and wire them with wire().
class SalesPages : public QObject
{
    Q_OBJECT
public:
    // What the controls of one page trigger: one handler per control, none
    // for a control that triggers nothing.
    struct Handlers
    {
        std::function<void()> search;
        std::function<void()> insert;
        std::function<void()> remove;
        std::function<void(int row, int col)> open;
        std::function<void(int col, int row, bool state)> mark;
        std::function<void(int key)> gridKey;
        std::function<void(int key)> workKey;
        std::function<void(int key)> dateKey;
        std::function<void(int key)> memberKey;
    };

    // The pages go into `sheets` (all workplaces, PC rooms, multirooms), the
    // menu belongs to `menuOwner`; the ledger runs on the connection and query
    // given and writes to the status pane.
    SalesPages(store::Connection* connection, store::Query* query, QLabel* statusPane,
               const std::array<QWidget*, 3>& sheets, QWidget* menuOwner);

    SalesListPage* const total;
    SalesListPage* const pcRoom;
    SalesListPage* const multiroom;
    QMenu* const popupMenu;
    QAction* const exportAction; // enabled by the first list filled
    SalesLedger* const ledger;

    // Connects every control of the page to its handler.
    void wire(SalesListPage* page, const Handlers& handlers);

    // The ledger's own work for each control of the page; Enter in a filter
    // field searches the page.
    Handlers ledgerHandlers(SalesListPage* page) const;
};

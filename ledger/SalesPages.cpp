/*
 * Builds the three sales list pages into their sheets, one popup menu with a disabled export item
 * shared by their grids, and the SalesLedger that serves them. wire connects each control's signal
 * to a handler from a Handlers set and skips empty ones. ledgerHandlers builds the usual set,
 * bound to the ledger and one page.
 */
#include "ledger/SalesPages.h"

#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QLayout>
#include <QMenu>

namespace {

SalesListPage* addPage(const SalesListPage::Names& names, QWidget* sheet)
{
    auto* page = new SalesListPage(names, sheet);
    // A sheet without a layout still gets the page as its child, but nothing sizes it.
    if (sheet->layout())
        sheet->layout()->addWidget(page);
    return page;
}

QMenu* makeMenu(QWidget* owner)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("AdvPopupMenu1"));
    return menu;
}

QAction* makeExportAction(QMenu* menu)
{
    // Starts disabled; SalesLedger::fill enables it once a search returns a row.
    QAction* action = menu->addAction(QStringLiteral("ToExcel"));
    action->setObjectName(QStringLiteral("popToExcel"));
    action->setEnabled(false);
    return action;
}

template <typename Sender, typename Signal, typename Handler>
void connectIfGiven(SalesPages* pages, Sender* sender, Signal signal, const Handler& handler)
{
    // An empty std::function is never connected, so a control without a handler does nothing
    // instead of calling an empty function. Connecting with pages as the context drops the
    // connection when SalesPages is destroyed.
    if (handler)
        QObject::connect(sender, signal, pages, handler);
}

} // namespace

// Initialisation follows the declaration order, and the ledger comes last because it needs the
// three pages and the export action.
SalesPages::SalesPages(store::Connection* connection, store::Query* query, QLabel* statusPane,
                       const std::array<QWidget*, 3>& sheets, QWidget* menuOwner)
    : QObject(menuOwner), total(addPage(SalesListPage::totalNames, sheets[0])),
      pcRoom(addPage(SalesListPage::pcRoomNames, sheets[1])),
      multiroom(addPage(SalesListPage::multiroomNames, sheets[2])), popupMenu(makeMenu(menuOwner)),
      exportAction(makeExportAction(popupMenu)),
      ledger(new SalesLedger(connection, query, statusPane, exportAction,
                             {total, pcRoom, multiroom}, this))
{
    // All three grids show the same menu, and so the same export item.
    for (SalesListPage* page : {total, pcRoom, multiroom})
        page->grid->setPopupMenu(popupMenu);
}

void SalesPages::wire(SalesListPage* page, const Handlers& handlers)
{
    connectIfGiven(this, page, &SalesListPage::searchRequested, handlers.search);
    connectIfGiven(this, page, &SalesListPage::insertRequested, handlers.insert);
    connectIfGiven(this, page, &SalesListPage::deleteRequested, handlers.remove);
    connectIfGiven(this, page->grid, &StringGrid::dblClickCell, handlers.open);
    connectIfGiven(this, page->grid, &StringGrid::checkBoxClick, handlers.mark);
    connectIfGiven(this, page->grid, &StringGrid::keyDown, handlers.gridKey);
    connectIfGiven(this, page, &SalesListPage::workKeyDown, handlers.workKey);
    connectIfGiven(this, page, &SalesListPage::dateKeyDown, handlers.dateKey);
    connectIfGiven(this, page, &SalesListPage::memberKeyDown, handlers.memberKey);
}

SalesPages::Handlers SalesPages::ledgerHandlers(SalesListPage* page) const
{
    // The lambdas copy the ledger and page pointers, so they stay valid only while both objects
    // exist.
    SalesLedger* work = ledger;
    // Escape reaches this handler too but does nothing.
    const auto searchOnEnter = [work, page](int key) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            work->search(page);
    };
    Handlers h;
    h.search = [work, page] { work->search(page); };
    h.insert = [work, page] { work->insertRecord(page); };
    h.remove = [work, page] { work->deleteTicked(page); };
    h.open = [work, page](int row, int) { work->openRecord(page, row); };
    h.mark = [work, page](int, int row, bool state) { work->markRow(page, row, state); };
    h.workKey = searchOnEnter;
    h.dateKey = searchOnEnter;
    // gridKey is left empty, so wire connects no grid key handling.
    h.memberKey = searchOnEnter;
    return h;
}

/*
 * Points the stored settings at the database and port named on the command line, builds the sales
 * pages in one window with only the all-workplaces page left visible, wires it as the program
 * does, opens the connection, then fills the optional filters.
 */
#include "ListBench.h"

#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "store/Settings.h"
#include "widgets/DateEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>

ListBench::ListBench(const QStringList& args, int firstFilter)
{
    // Saved before configureFromSettings reads them, so args[1] and args[2] must exist.
    store::Settings settings = store::settings();
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = args[2].toUInt();
    settings.name = args[1];
    store::setSettings(settings);

    window.resize(813, 532);
    pages = new SalesPages(&connection, &query, &status, {&window, &window, &window}, &window);
    page = pages->total;
    pages->pcRoom->hide();
    pages->multiroom->hide();
    page->resize(window.size());
    pages->wire(page, pages->ledgerHandlers(page));
    connection.configureFromSettings();
    connection.open();
    if (args.size() > firstFilter)
        page->comboWork->setEditText(args[firstFilter]);
    // An empty date argument leaves the page's date unchanged, so a name can still follow it.
    if (args.size() > firstFilter + 1 && !args[firstFilter + 1].isEmpty())
        page->saleDate->setDate(
            QDate::fromString(args[firstFilter + 1], QStringLiteral("yyyyMMdd")));
    if (args.size() > firstFilter + 2)
        page->member->setText(args[firstFilter + 2]);
}

void ListBench::show()
{
    window.show();
    QApplication::processEvents();
}

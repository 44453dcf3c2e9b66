// Runs one search of a sales list page through the page code, on the
// offscreen platform, against a database of the sandbox server, and prints
// what it took:  rows <n> ms <search> scroll_ms <to the end> peak_kb <VmHWM>
//
//   bench_ledger <database> <port> [workplace] [yyyymmdd] [name]

#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/Settings.h"
#include "widgets/DateEdit.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstdio>

static long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: bench_ledger <database> <port> [workplace] [yyyymmdd] [name]\n");
        return 2;
    }
    store::Settings settings = store::settings();
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = args[2].toUInt();
    settings.name = args[1];
    store::setSettings(settings);

    QWidget window;
    window.resize(813, 532);
    store::Connection connection;
    store::Query query(&connection);
    QLabel status;
    auto* pages =
        new SalesPages(&connection, &query, &status, {&window, &window, &window}, &window);
    SalesListPage* total = pages->total;
    pages->pcRoom->hide();
    pages->multiroom->hide();
    total->resize(window.size());
    pages->wire(total, pages->ledgerHandlers(total));
    connection.configureFromSettings();
    connection.open();
    if (args.size() > 3)
        total->comboWork->setEditText(args[3]);
    if (args.size() > 4 && !args[4].isEmpty())
        total->saleDate->setDate(QDate::fromString(args[4], QStringLiteral("yyyyMMdd")));
    if (args.size() > 5)
        total->member->setText(args[5]);
    window.show();
    app.processEvents();

    QElapsedTimer timer;
    timer.start();
    total->searchButton->click();
    const qint64 searchMs = timer.elapsed();
    app.processEvents();

    timer.restart();
    total->grid->scrollToBottom();
    total->grid->viewport()->repaint();
    const qint64 scrollMs = timer.elapsed();

    const int rows = total->grid->rowCount() - 2; // header and total row
    std::printf("rows %d ms %lld scroll_ms %lld peak_kb %ld\n", rows, searchMs, scrollMs, peakKb());
    return 0;
}

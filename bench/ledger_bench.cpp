// Runs one search of a sales list page through the page code, on the
// offscreen platform, against a database of the sandbox server, and prints
// what it took:
//   rows <n> ms <search> scroll_ms <to the end> peak_kb <VmHWM>
//   stall_ms <longest stall of the event loop> stall_at_ms <when it ended>
// The stall is measured from the Search press until the filled list has
// been painted.
//
//   bench_ledger <database> <port> [workplace] [yyyymmdd] [name]

#include "ListBench.h"
#include "StallMeter.h"
#include "ledger/SalesListPage.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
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
    ListBench bench(args, 3);
    SalesListPage* total = bench.page;
    bench.show();

    StallMeter stalls;
    stalls.start();
    QElapsedTimer timer;
    timer.start();
    total->searchButton->click();
    const qint64 searchMs = timer.elapsed();
    StallMeter::runFor(100);
    stalls.stop();

    timer.restart();
    total->grid->scrollToBottom();
    total->grid->viewport()->repaint();
    const qint64 scrollMs = timer.elapsed();

    const int rows = total->grid->rowCount() - 2; // header and total row
    std::printf("rows %d ms %lld scroll_ms %lld peak_kb %ld stall_ms %.1f stall_at_ms %.0f\n", rows,
                searchMs, scrollMs, peakKb(), stalls.longestMs(), stalls.longestEndedAtMs());
    return 0;
}

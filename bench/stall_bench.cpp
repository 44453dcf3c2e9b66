// The event loop while the server hangs. The unfiltered search of the
// all-workplaces sales list runs through the page's ledger, on the offscreen
// platform; once its rows stream in, the benchmark's own server is stopped
// (SIGSTOP), so that the search waits on a server that says nothing.
//   hang     the server is continued (SIGCONT) after HOLD_MS and the search
//            completes;
//   cancel   after HOLD_MS a timer cancels the wait (store::wait::cancel(), as
//            the wait panel's 취소 does); the server is continued once the
//            search has given control back and the list has been painted.
// Prints one line:
//   case <c> rows <n> ms <search> stopped_ms <n> stall_ms <longest stall, all>
//   stall_stopped_ms <longest stall while stopped> ticks_stopped <n>
//   cancel_ms <from the cancel to control back, -1 for hang> failure <code>
//
//   bench_stall <database> <port> <server pid> hang|cancel [HOLD_MS]

#include "ListBench.h"
#include "StallMeter.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "store/Failure.h"
#include "store/ServerWait.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const pid_t server = pid_t(args.value(3).toInt());
    const QString kind = args.value(4);
    if (args.size() < 5 || server <= 0 || (kind != u"hang" && kind != u"cancel")) {
        std::fprintf(stderr, "usage: bench_stall <database> <port> <server pid> hang|cancel "
                             "[HOLD_MS]\n");
        return 2;
    }
    const bool cancel = kind == u"cancel";
    const int holdMs = args.size() > 5 ? args[5].toInt() : 3000;
    ListBench bench(args, 6);
    bench.show();

    StallMeter whole;
    StallMeter stopped;
    QElapsedTimer clock;
    qint64 stoppedAt = -1;
    qint64 continuedAt = -1;
    qint64 cancelledNs = -1;
    const auto resume = [&] {
        if (stoppedAt < 0 || continuedAt >= 0)
            return;
        ::kill(server, SIGCONT);
        continuedAt = clock.elapsed();
        stopped.stop();
    };
    // The rows stream in once the grid grows past its first rows.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (bench.page->grid->store().rowCount() <= 1024)
            return;
        watch.stop();
        ::kill(server, SIGSTOP);
        stoppedAt = clock.elapsed();
        stopped.start();
        QTimer::singleShot(holdMs, Qt::PreciseTimer, [&] {
            if (!cancel) {
                resume();
                return;
            }
            cancelledNs = clock.nsecsElapsed();
            store::wait::cancel();
        });
    });

    whole.start();
    clock.start();
    watch.start();
    unsigned int failure = 0;
    try {
        bench.pages->ledger->search(bench.page);
    } catch (const store::Failure& f) {
        failure = f.code() == 0 ? 1 : f.code();
    }
    const qint64 returnedNs = clock.nsecsElapsed();
    if (cancel) {
        // The list is emptied and painted while the server still sleeps;
        // then the server wakes and the cancel's KILL QUERY reaches it.
        StallMeter::runFor(300);
        resume();
        StallMeter::runFor(2500);
    } else {
        resume();
        StallMeter::runFor(100);
    }
    whole.stop();

    const int rows = bench.page->grid->rowCount() - 2; // header and total row
    std::printf("case %s rows %d ms %lld stopped_ms %lld stall_ms %.1f stall_stopped_ms %.1f "
                "ticks_stopped %d cancel_ms %.2f failure %u\n",
                qPrintable(kind), rows, returnedNs / 1000000,
                stoppedAt < 0 ? -1 : continuedAt - stoppedAt, whole.longestMs(),
                stopped.longestMs(), stopped.ticks(),
                cancelledNs < 0 ? -1.0 : double(returnedNs - cancelledNs) / 1e6, failure);
    return 0;
}

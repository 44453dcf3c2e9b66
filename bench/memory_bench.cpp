// What the sales list keeps of the system's memory. On the all-workplaces
// page, offscreen, against a database of the sandbox server: a small search
// (one date), then ROUNDS times the unfiltered list followed by the small
// search again. Prints one line:
//   rows <n> before_kb <VmRSS after the first small search>
//   peak_kb <VmHWM> after_kb <VmRSS after the last small search>
//   big_kb <VmRSS with the last unfiltered list shown>
//
//   bench_memory <database> <port> <yyyymmdd> [ROUNDS]

#include "ListBench.h"
#include "StallMeter.h"
#include "ledger/SalesLedger.h"
#include "ledger/SalesListPage.h"
#include "ledger/SalesPages.h"
#include "widgets/DateEdit.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QDate day = QDate::fromString(args.value(3), QStringLiteral("yyyyMMdd"));
    if (args.size() < 4 || !day.isValid()) {
        std::fprintf(stderr, "usage: bench_memory <database> <port> <yyyymmdd> [ROUNDS]\n");
        return 2;
    }
    const int rounds = std::max(args.value(4, QStringLiteral("1")).toInt(), 1);
    ListBench bench(args, 5); // no filters from the command line
    bench.show();
    SalesListPage* page = bench.page;
    // An invalid date: the unfiltered list.
    const auto search = [&](const QDate& date) {
        if (date.isValid())
            page->saleDate->setDate(date);
        else
            page->saleDate->clear();
        bench.pages->ledger->search(page);
        StallMeter::runFor(50);
    };

    const QDate none;
    search(day);
    const long before = statusKb("VmRSS:");
    long big = 0;
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        search(none);
        big = statusKb("VmRSS:");
        rows = page->grid->rowCount() - 2; // header and total row
        search(day);
    }
    std::printf("rows %d before_kb %ld peak_kb %ld big_kb %ld after_kb %ld\n", rows, before,
                statusKb("VmHWM:"), big, statusKb("VmRSS:"));
    return 0;
}

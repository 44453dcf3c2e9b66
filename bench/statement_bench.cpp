// Prints the search statement of the sales lists for the given filters, as
// the pages compose it, so that the benchmarks time the program's own text:
//   bench_statement <workplace> <yyyymmdd> <name>

#include "ledger/LedgerStatements.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_statement <workplace> <yyyymmdd> <name>\n");
        return 2;
    }
    const QString sql = ledger::makeSelQuery(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]),
                                             QString::fromUtf8(argv[3]));
    std::fputs(sql.toUtf8().constData(), stdout);
    return 0;
}

// Peak memory of exporting a long sales list from the grid, with the
// program's own export code. The peer, measured in the same run, is the list
// itself: what the grid's storage holds for the same rows.
//
// Usage: bench_sales_export OUTPUT_FOLDER [ROWS]

#include "SampleTexts.h"
#include "ledger/SalesExport.h"
#include "ledger/SalesListPage.h"
#include "widgets/StringGrid.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Kibibytes of a field of /proc/self/status ("VmRSS", "VmHWM").
long statusKib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// Makes VmHWM start again from the current resident size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double mib(long kib)
{
    return double(kib) / 1024.0;
}

// Fills the grid the way the sales search does: raw UTF-8 straight into the
// grid's storage, one row at a time.
void fill(StringGrid& grid, int rows)
{
    GridStore& store = grid.store();
    store.setRowCount(rows + 1);
    for (int i = 0; i < rows; ++i) {
        char id[16], date[16], start[16], end[16];
        char amounts[6][16];
        std::snprintf(id, sizeof id, "%d", 100000 + i);
        std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + i % 12, 1 + i % 28);
        std::snprintf(start, sizeof start, "%02d:%02d:00", 8 + i % 3, (i * 7) % 60);
        std::snprintf(end, sizeof end, "%02d:%02d:00", 17 + i % 4, (i * 11) % 60);
        const int sale = 150000 + (i % 97) * 1000;
        const int values[6] = {sale,          sale / 2,     sale - sale / 2,
                               i % 13 * 1250, i % 7 * 3300, sale - i % 7 * 3300};
        for (int a = 0; a < 6; ++a)
            std::snprintf(amounts[a], sizeof amounts[a], "%d", values[a]);
        const char* cells[13] = {id,
                                 sample::places[i % 7],
                                 date,
                                 start,
                                 end,
                                 sample::staff[i % 9],
                                 amounts[0],
                                 amounts[1],
                                 amounts[2],
                                 amounts[3],
                                 sample::notes[i % 7],
                                 amounts[4],
                                 amounts[5]};
        std::size_t lengths[13];
        for (int c = 0; c < 13; ++c)
            lengths[c] = std::strlen(cells[c]);
        store.fillRowUtf8(i + 1, 1, cells, lengths, 13);
    }
    grid.endFill();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [ROWS]\n", argv[0]);
        return 2;
    }
    const QString path = QFile::decodeName(argv[1]) + QStringLiteral("/sales-export.xls");
    const int rows = argc > 2 ? std::atoi(argv[2]) : 1000000;
    QFile::remove(path);

    StringGrid grid(14, 2);
    for (int col = 0; col < 14; ++col)
        grid.setCell(col, 0, SalesListPage::headers[col]);
    const long before = statusKib("VmRSS");
    fill(grid, rows);
    const long list = statusKib("VmRSS") - before;

    resetPeak();
    const long start = statusKib("VmRSS");
    const auto t0 = std::chrono::steady_clock::now();
    SalesExport::write(&grid, path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
    const long extra = statusKib("VmHWM") - start;

    std::printf("rows=%d columns=13 size_bytes=%lld seconds=%.2f\n", rows,
                static_cast<long long>(QFileInfo(path).size()), took.count());
    std::printf("list_mib=%.1f export_peak_extra_mib=%.1f ratio_to_list=%.3f (target: extra "
                "< 100 MiB)\n",
                mib(list), mib(extra), double(extra) / double(list));
    return 0;
}

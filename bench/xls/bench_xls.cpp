// Times the .xls export on a full sales list: a new 65,534-row workbook, and
// a sheet added to a workbook of about 10 MB. Also writes the same rows as
// CSV so that run.sh can time gnumeric's ssconvert on them.
//
// Usage: bench_xls OUTPUT_FOLDER

#include "SampleTexts.h"
#include "xls/Workbook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One generated sales row; makeSheet and writeCsv both rebuild it from the same index, so the
// sheet and the CSV hold the same values.
struct Row
{
    // Indices 0-4 come right after the id, and index 5, the note, goes last, after the six
    // amounts.
    std::vector<std::string> text; // columns 1-5 and 12
    double amounts[6];
    int id;
};

// Every field is worked out from i alone, so any row can be made again whenever it is needed.
Row makeRow(int i)
{
    Row r;
    r.id = 100000 + i;
    char date[16];
    // The month cycles through 1-12 and the day through 1-28, so the date is always valid; for i=3
    // the row gets 2024-04-04, 08:21 to 20:33.
    std::snprintf(date, sizeof date, "2024-%02d-%02d", 1 + i % 12, 1 + i % 28);
    char start[8], end[8];
    std::snprintf(start, sizeof start, "%02d:%02d", 8 + i % 3, (i * 7) % 60);
    std::snprintf(end, sizeof end, "%02d:%02d", 17 + i % 4, (i * 11) % 60);
    r.text = {sample::places[i % 7], date, start, end, sample::staff[i % 9], sample::notes[i % 7]};
    r.amounts[0] = 150000 + (i % 97) * 1000;
    r.amounts[1] = (i % 13) * 1250.5;
    r.amounts[2] = -(i % 7) * 333.33;
    r.amounts[3] = r.amounts[0] / 10;
    r.amounts[4] = (i % 101) * 12345.678;
    // The total adds the first four amounts and leaves out amounts[4]; for i=3 it is 153000 +
    // 3751.5 - 999.99 + 15300 = 171051.51.
    r.amounts[5] = r.amounts[0] + r.amounts[1] + r.amounts[2] + r.amounts[3];
    return r;
}

// Thirteen headings, in the order that the cells of makeSheet and the fields of writeCsv follow.
const char* const kHeadings[] = {"번호", "사업장", "일자",   "시작", "종료", "담당자",   "매출",
                                 "할인", "반품",   "부가세", "경비", "합계", "경비 내역"};

// rows counts the heading too, because the loop stops once the sheet holds rows rows; rows=65534
// gives 65533 data rows.
xls::Sheet makeSheet(const std::string& name, int rows)
{
    xls::Sheet sheet;
    sheet.name = name;
    sheet.rows.reserve(rows);
    std::vector<xls::Cell> heading;
    for (const char* h : kHeadings)
        heading.push_back(xls::Cell::fromUtf8(h));
    sheet.rows.push_back(heading);
    for (int i = 0; static_cast<int>(sheet.rows.size()) < rows; ++i) {
        const Row r = makeRow(i);
        std::vector<xls::Cell> cells;
        cells.reserve(13);
        // Cells go as the id as a number, the five texts, the six amounts, then the note, matching
        // kHeadings.
        cells.emplace_back(double(r.id));
        for (int t = 0; t < 5; ++t)
            cells.push_back(xls::Cell::fromUtf8(r.text[t]));
        for (double a : r.amounts)
            cells.emplace_back(a);
        cells.push_back(xls::Cell::fromUtf8(r.text[5]));
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

void writeCsv(const fs::path& path, int rows)
{
    std::ofstream out(path, std::ios::binary);
    for (int h = 0; h < 13; ++h)
        out << (h ? "," : "") << kHeadings[h];
    out << '\n';
    char number[32];
    // The test i + 1 < rows writes rows - 1 data rows after the heading, the same count as
    // makeSheet.
    for (int i = 0; i + 1 < rows; ++i) {
        const Row r = makeRow(i);
        out << r.id;
        // Text fields are put in double quotes, and numbers are written bare.
        for (int t = 0; t < 5; ++t)
            out << ",\"" << r.text[t] << '"';
        for (double a : r.amounts) {
            // %.17g keeps enough digits to give back the same double, so the CSV carries the
            // sheet's exact values.
            std::snprintf(number, sizeof number, "%.17g", a);
            out << ',' << number;
        }
        out << ",\"" << r.text[5] << "\"\n";
    }
}

// Fastest of `runs` timings of `work`, each after an untimed `prepare`.
template <typename P, typename F> double bestOf(int runs, P&& prepare, F&& work)
{
    // Starts far above any real timing, so the first run always replaces it; with runs 0 it is
    // returned as is.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[1];
    fs::create_directories(folder);
    constexpr int kRows = 65534;

    writeCsv(folder / "sales.csv", kRows);
    const xls::Sheet sheet = makeSheet("매출 목록", kRows);

    const fs::path fresh = folder / "ours-new.xls";
    // Removing the file before each run makes every timed export write a new workbook.
    const double exportSeconds = bestOf(
        3, [&] { fs::remove(fresh); }, [&] { xls::exportSheets(fresh.string(), {sheet}); });

    // A workbook of about 10 MB.
    const fs::path base = folder / "base-10mb.xls";
    // Removed first so that the base is written fresh and not added to a file left by an earlier
    // run.
    fs::remove(base);
    xls::exportSheets(base.string(), {makeSheet("매출 목록", 54000)});
    const xls::Sheet added = makeSheet("추가", 1000);
    const fs::path extended = folder / "ours-extended.xls";
    // Each run starts from a fresh copy of the base, so every timed export adds its sheet to the
    // same workbook of about 10 MB, not to the one the previous run grew.
    const double appendSeconds = bestOf(
        3, [&] { fs::copy_file(base, extended, fs::copy_options::overwrite_existing); },
        [&] { xls::exportSheets(extended.string(), {added}); });

    std::printf("rows=%d columns=13\n", kRows);
    // The size reported is that of the file the last timed run wrote.
    std::printf("new_workbook_seconds=%.4f size_bytes=%llu\n", exportSeconds,
                static_cast<unsigned long long>(fs::file_size(fresh)));
    std::printf("append_seconds=%.4f base_bytes=%llu\n", appendSeconds,
                static_cast<unsigned long long>(fs::file_size(base)));
    return 0;
}

// Feeds arbitrary bytes to the path that opens an existing workbook and adds
// a sheet to it. Any input must end in success or xls::Error; crashes, hangs,
// sanitizer reports and other exceptions are findings.

#include "xls/Workbook.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path workFolder()
{
    static const std::filesystem::path folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::filesystem::path p = std::filesystem::path(base ? base : "/tmp") /
                                  ("xls-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return folder;
}

const std::vector<xls::Sheet>& sheets()
{
    static const std::vector<xls::Sheet> value = [] {
        xls::Sheet s;
        s.name = "퍼즈";
        s.rows = {{xls::Cell(u"번호"), xls::Cell(u"금액")}, {xls::Cell(1.0), xls::Cell(1250.5)}};
        return std::vector<xls::Sheet>{s};
    }();
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = workFolder() / "input.xls";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try {
        xls::sheetNames(file.string());
    } catch (const xls::Error&) {
    }
    try {
        xls::exportSheets(file.string(), sheets());
        // What was accepted and written must read back.
        xls::sheetNames(file.string());
    } catch (const xls::Error&) {
    }
    // Nothing but the input file may be left behind in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(workFolder()))
        if (entry.path().filename() != "input.xls")
            std::abort();
    return 0;
}

#include "app/CommandLine.h"

#include <ostream>
#include <string_view>

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err)
{
    if (argc < 2)
        return std::nullopt;
    const std::string_view option = argv[1];
    if (argc == 2 && option == "--version") {
        out << "telu-erp " TELU_VERSION "\n";
        return 0;
    }
    if (argc == 2 && option == "--help") {
        out << "Usage: telu-erp [--help | --version]\n"
               "TELU ERP — 소규모 사업장 매출 마감 관리 프로그램\n"
               "Daily sales closing of small businesses over a MariaDB database.\n"
               "\n"
               "  --help     show this help and exit\n"
               "  --version  show the version and exit\n"
               "\n"
               "Connection settings: [database] of the first telu-erp.conf found beside the "
               "program, in $XDG_CONFIG_HOME/telu-erp/ (~/.config/telu-erp/) or in "
               "/etc/telu-erp/.\n";
        return 0;
    }
    // After a known option, the argument that follows it is the one not understood.
    const std::string_view unknown =
        option == "--help" || option == "--version" ? std::string_view(argv[2]) : option;
    err << "telu-erp: unknown option '" << unknown << "'\n"
        << "Try 'telu-erp --help' for more information.\n";
    return 2;
}

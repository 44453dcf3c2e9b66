#include "app/CommandLine.h"

#include <cstdlib>
#include <ostream>
#include <string_view>

namespace {

// The locale the C library would take for messages: LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty.
std::string_view messagesLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return {};
}

// Read in a terminal: Korean where the terminal speaks Korean, English
// everywhere else, never half of each.
bool korean()
{
    return messagesLocale().starts_with("ko");
}

const char* helpText()
{
    if (korean())
        return "사용법: telu-erp [--help | --version]\n"
               "TELU ERP — 소규모 사업장 매출 마감 관리 프로그램 (MariaDB 데이터베이스)\n"
               "\n"
               "  --help     이 도움말을 보이고 끝냅니다\n"
               "  --version  판번호를 보이고 끝냅니다\n"
               "\n"
               "접속 설정: 처음 찾은 telu-erp.conf의 [database] 부분 (프로그램 옆, "
               "$XDG_CONFIG_HOME/telu-erp/ (~/.config/telu-erp/), /etc/telu-erp/ 순서).\n";
    return "Usage: telu-erp [--help | --version]\n"
           "TELU ERP — daily sales closing of small businesses over a MariaDB database.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Connection settings: [database] of the first telu-erp.conf found beside the "
           "program, in $XDG_CONFIG_HOME/telu-erp/ (~/.config/telu-erp/) or in "
           "/etc/telu-erp/.\n";
}

// An answer that could not be written (a full disk, a closed pipe) is a
// failure, not a silent success.
int written(std::ostream& out)
{
    out.flush();
    return out ? 0 : 1;
}

} // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err)
{
    if (argc < 2)
        return std::nullopt;
    const std::string_view option = argv[1];
    if (argc == 2 && option == "--version") {
        out << "telu-erp " TELU_VERSION "\n";
        return written(out);
    }
    if (argc == 2 && option == "--help") {
        out << helpText();
        return written(out);
    }
    // After a known option, the argument that follows it is the one not understood.
    const std::string_view unknown =
        option == "--help" || option == "--version" ? std::string_view(argv[2]) : option;
    if (korean())
        err << "telu-erp: 알 수 없는 옵션 '" << unknown << "'\n"
            << "자세한 내용은 'telu-erp --help'를 보십시오.\n";
    else
        err << "telu-erp: unknown option '" << unknown << "'\n"
            << "Try 'telu-erp --help' for more information.\n";
    return 2;
}

/*
 * Turns a library Error into what the user reads: a Korean sentence picked by the system error
 * number, then the library's English message in parentheses on a second line.
 */
#include "xls/ErrorMessage.h"

#include <cerrno>

namespace xls {

std::string koreanMessage(const Error& error)
{
    std::string why;
    switch (error.systemError()) {
    case EACCES:
    case EPERM:
    case EROFS:
        why = "파일을 저장하지 못했습니다. 그 파일이나 폴더에 쓸 권한이 없습니다(읽기 전용이거나 "
              "보호된 위치). 다른 폴더나 다른 이름으로 저장해 주세요.";
        break;
    case ENOSPC:
    case EDQUOT:
        why = "디스크 공간이 모자라 파일을 저장하지 못했습니다. 공간을 비우거나 다른 디스크에 "
              "저장해 주세요.";
        break;
    case ENOENT:
    case ENOTDIR:
        why = "저장할 폴더가 없습니다. 있는 폴더를 골라 다시 저장해 주세요.";
        break;
    // Errors with no system number (0) also land here.
    default:
        why = "엑셀 파일로 내보내지 못했습니다. 다른 폴더나 다른 이름으로 저장해 보시고, 계속되면 "
              "아래 내용을 관리자에게 알려 주세요.";
        break;
    }
    return why + "\n(" + error.what() + ")";
}

} // namespace xls

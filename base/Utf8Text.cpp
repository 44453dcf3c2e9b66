/*
 * Decodes UTF-8 text while keeping a leading byte order mark as U+FEFF.
 */
#include "base/Utf8Text.h"

namespace base {

QString textFromUtf8(QByteArrayView utf8)
{
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return QChar(0xFEFF) + QString::fromUtf8(utf8.sliced(3));
    return QString::fromUtf8(utf8);
}

} // namespace base

#pragma once

#include <QByteArrayView>
#include <QString>

namespace base {

// Text as it was stored, character for character. QString::fromUtf8 drops a
// leading byte order mark, which a stored text may well begin with.
QString textFromUtf8(QByteArrayView utf8);

} // namespace base

#pragma once

#include <QString>

namespace base {

// The caption of every box that tells of a failure or gives a message, the
// program's name as its windows show it (the executable's own name,
// "telu-erp", is what Qt would put there).
inline QString boxCaption()
{
    return QStringLiteral("TELU ERP");
}

} // namespace base

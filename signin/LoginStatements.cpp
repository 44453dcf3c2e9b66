#include "signin/LoginStatements.h"

#include "store/Convert.h"

namespace signin {

QString signInStatement(const QString& id, const QString& password)
{
    return QStringLiteral("SELECT ID, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, LEVEL_ID "
                          "FROM member WHERE ID = ") +
           store::quoted(id) + QStringLiteral(" and PASSWORD = password(") +
           store::quoted(password) + QStringLiteral(")");
}

} // namespace signin

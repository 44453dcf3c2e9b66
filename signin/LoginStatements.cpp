/*
 * Builds the sign-in query text: the fixed member-row selection, then the quoted ID and a
 * condition on the quoted digest. The first form compares through the server function, and the
 * second compares the PASSWORD column directly. Only the digest, never the typed password, appears
 * in either text.
 */
#include "signin/LoginStatements.h"

#include "store/Convert.h"

#include <QCryptographicHash>

namespace signin {

QString passwordDigest(const QString& password)
{
    if (password.isEmpty())
        return QString();
    const QByteArray once = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    const QByteArray twice = QCryptographicHash::hash(once, QCryptographicHash::Sha1);
    // SHA-1 gives 20 bytes, so the hex is 40 characters and the result 41 with the leading
    // asterisk.
    return u'*' + QString::fromLatin1(twice.toHex().toUpper());
}

namespace {

// Ends in "ID = ", so the quoted ID is appended straight after it.
const QString accountRow = QStringLiteral(
    "SELECT ID, NAME, WORK_ID, WORK_GB, WORK_BEGIN, WORK_END, LEVEL_ID FROM member WHERE ID = ");

} // namespace

QString signInStatement(const QString& id, const QString& password)
{
    return accountRow + store::quoted(id) + QStringLiteral(" and telu_password_matches(ID, ") +
           store::quoted(passwordDigest(password)) + QStringLiteral(") = 1");
}

QString signInStatementWithoutFunction(const QString& id, const QString& password)
{
    return accountRow + store::quoted(id) + QStringLiteral(" and PASSWORD = ") +
           store::quoted(passwordDigest(password));
}

} // namespace signin

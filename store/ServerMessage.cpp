#include "store/ServerMessage.h"

#include <QRegularExpression>

#include <errmsg.h>
#include <mysqld_error.h>

namespace store {

namespace {

// The names the server quotes in its text: the column of "Data too long for
// column 'X' at row 1", the account and then the database of "Access denied
// for user 'U'@'H' to database 'X'".
QStringList quoted(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("'([^']*)'"));
    QStringList names;
    for (const QRegularExpressionMatch& m : name.globalMatch(text))
        names << m.captured(1);
    return names;
}

// The captions of the columns a user types text into.
QString columnCaption(const QString& column)
{
    static const struct
    {
        const char* column;
        const char16_t* caption;
    } captions[] = {
        {"SPEND_HIST", u"지출내역"}, {"SPEND_CONTENT", u"지출 내용"}, {"SPEND_ETC", u"지출 비고"},
        {"MEMBER_ID", u"아이디"},    {"REG_MEMBER_ID", u"아이디"},    {"WORK_ID", u"사업장"},
    };
    for (const auto& c : captions)
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(c.caption);
    return column;
}

const QString unreachable =
    QStringLiteral("데이터베이스 서버에 연결할 수 없습니다. 서버가 켜져 있는지, 네트워크와 설정 "
                   "파일(telu-erp.conf)의 host, port가 맞는지 확인한 뒤 다시 시도해 주세요.");

QString withDetail(const QString& why, const QString& detail)
{
    return detail.isEmpty() ? why : why + QStringLiteral("\n(서버: %1)").arg(detail);
}

} // namespace

QString unreachableMessage(const QString& detail)
{
    return detail.startsWith(unreachable) ? detail : withDetail(unreachable, detail);
}

QString serverMessage(unsigned int code, const QString& text)
{
    QString why;
    switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case ER_SERVER_SHUTDOWN:
    case ER_CONNECTION_KILLED:
        return unreachableMessage(text);
    case ER_BAD_DB_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
        // The program's account is refused a database it has no rights on
        // whether it exists or not.
        why = QStringLiteral("설정 파일(telu-erp.conf)의 name에 적힌 데이터베이스 '%1'을(를) 쓸 수 "
                             "없습니다. 서버에 없는 이름이거나 설정의 user 계정에 권한이 없는 "
                             "데이터베이스입니다. name 값을 확인해 주세요.")
                  .arg(quoted(text).value(quoted(text).size() - 1));
        break;
    case ER_DATA_TOO_LONG:
        why = QStringLiteral("%1에 입력한 내용이 너무 길어 저장하지 못했습니다. 줄여서 다시 "
                             "입력해 주세요.")
                  .arg(columnCaption(quoted(text).value(0)));
        break;
    case ER_TABLEACCESS_DENIED_ERROR:
    case ER_COLUMNACCESS_DENIED_ERROR:
        why = QStringLiteral("데이터베이스 계정에 이 작업을 할 권한이 없습니다. 관리자에게 "
                             "설정 파일의 user 계정 권한을 확인해 달라고 하세요.");
        break;
    case ER_CANT_AGGREGATE_2COLLATIONS:
    case ER_CANT_AGGREGATE_3COLLATIONS:
    case ER_CANT_AGGREGATE_NCOLLATIONS:
        why = QStringLiteral("데이터베이스의 표들이 서로 다른 문자 비교 방식(collation)으로 되어 "
                             "있어 검색할 수 없습니다. 관리자가 변환 스크립트로 데이터베이스 "
                             "전체를 한 번에 변환해야 합니다: "
                             "/usr/share/telu-erp/migrations/002-collation.sql (소스에서는 "
                             "scripts/migrate.sh).");
        break;
    default:
        return text;
    }
    return withDetail(why, text);
}

} // namespace store

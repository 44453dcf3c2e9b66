/*
 * Finds which of the program's four tables in the connection's current database use a storage
 * engine without transactions, and words the refusal. The statement joins information_schema's
 * TABLES to ENGINES; nonTransactionalTables runs it and formats each row, and
 * nonTransactionalMessage turns that list into the text shown.
 */
#include "store/TableEngines.h"

#include "store/Query.h"

namespace store {

// The LEFT JOIN with COALESCE counts a table whose engine is missing from ENGINES as having no
// transactions, so only an engine the server reports with TRANSACTIONS = 'YES' passes.
QString nonTransactionalTablesSql()
{
    // Views have no engine of their own; what they read is checked where it is.
    return QStringLiteral(
        "SELECT t.TABLE_NAME, t.ENGINE FROM information_schema.TABLES t LEFT OUTER JOIN "
        "information_schema.ENGINES e ON e.ENGINE = t.ENGINE WHERE t.TABLE_SCHEMA = DATABASE() "
        "AND t.TABLE_TYPE = 'BASE TABLE' AND t.TABLE_NAME IN ('work', 'member', 'sales', "
        "'spend') AND COALESCE(e.TRANSACTIONS, 'NO') <> 'YES' ORDER BY t.TABLE_NAME;");
}

QStringList nonTransactionalTables(Connection& connection)
{
    Query query(&connection);
    query.setSql(nonTransactionalTablesSql());
    query.open();
    QStringList tables;
    // Rows come in table-name order; when every table passes, the loop never runs and the list
    // stays empty.
    for (; !query.eof(); query.next())
        tables << query.asString(QStringLiteral("TABLE_NAME")) + QStringLiteral(" (") +
                      query.asString(QStringLiteral("ENGINE")) + u')';
    return tables;
}

QString nonTransactionalMessage(const QStringList& tables)
{
    // The entries are joined with ", " into the message's one placeholder.
    return QStringLiteral(
               "데이터베이스의 테이블 %1이(가) 트랜잭션을 지원하지 않는 저장 엔진을 씁니다. 저장이 "
               "도중에 실패하면 기록의 일부만 남을 수 있으므로 이 데이터베이스로는 시작하지 "
               "않습니다.\n\n관리자가 테이블을 InnoDB로 변환한 뒤 다시 로그인하세요. 변환 "
               "스크립트: /usr/share/telu-erp/migrations/001-innodb.sql (소스에서는 "
               "scripts/migrate.sh)")
        .arg(tables.join(QStringLiteral(", ")));
}

} // namespace store

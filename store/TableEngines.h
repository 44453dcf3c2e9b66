#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Connection;

// The program's tables (work, member, sales, spend) in the connection's
// database that are stored by an engine without transactions, such as MyISAM
// in older installations. There the writes of one save are not all or
// nothing: a save that fails halfway leaves a partial record.

// The statement: one row per such table, TABLE_NAME and ENGINE. Any engine
// that the server lists with transactions passes, not InnoDB alone.
QString nonTransactionalTablesSql();

// Runs it on the connection: "sales (MyISAM)" per table, empty when every
// table keeps its writes whole.
QStringList nonTransactionalTables(Connection& connection);

// Why the program refuses such a database, and what converts it.
QString nonTransactionalMessage(const QStringList& tables);

} // namespace store

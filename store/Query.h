#pragma once

#include <QHash>
#include <QString>
#include <cstddef>

struct st_mysql_res;

namespace store {

class Connection;
class Failure;

// A statement and its result, bound to one connection. open() fetches every
// row, so the record count is the result's full count; openStreaming() reads
// them as next() moves on. Columns are found by name without regard to case.
class Query
{
public:
    explicit Query(Connection* connection = nullptr) : m_connection(connection) {}
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void setConnection(Connection* connection);
    Connection* connection() const { return m_connection; }

    void setSql(const QString& sql) { m_sql = sql; }
    QString sql() const { return m_sql; }

    // Runs a statement that returns rows and makes the first row current.
    void open();
    // Runs a statement that returns rows but reads them one at a time as
    // next() moves on, without holding the whole result: for lists that copy
    // each row into storage of their own. recordCount() counts the rows read.
    void openStreaming();
    // Runs a statement that returns no rows.
    void execute();
    void close();
    bool isActive() const { return m_result != nullptr; }

    qint64 recordCount() const { return m_count; }
    bool eof() const { return m_row == nullptr; }
    void next();

    int fieldIndex(const QString& name) const; // -1 when absent
    // The index of a column the statement must return; raises Failure when absent.
    int requireField(const QString& name) const;
    int fieldCount() const { return m_columns; }

    QString asString(const QString& name) const;
    int asInteger(const QString& name) const;
    double asDateTime(const QString& name) const;

    // The current row's raw value of a column: UTF-8 bytes as the server sent
    // them, or nullptr for NULL. Lists copy these straight into their storage.
    const char* rawValue(int index, std::size_t* length) const;
    // The current row's whole number in a column, 64-bit, as amounts and sums
    // are read: NULL counts 0; anything but a whole number raises Failure.
    qint64 wholeNumberAt(int index) const;

private:
    void run(bool streaming);
    void start(bool streaming);
    void fetch();
    void abandon(const Failure& failure);

    Connection* m_connection;
    QString m_sql;
    st_mysql_res* m_result = nullptr;
    char** m_row = nullptr;
    unsigned long* m_lengths = nullptr;
    qint64 m_count = 0;
    int m_columns = 0;
    bool m_streaming = false;
    QHash<QString, int> m_names; // lower-case name -> index
    QList<int> m_types;
};

} // namespace store

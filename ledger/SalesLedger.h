#pragma once

#include <QObject>
#include <array>
#include <functional>

class QAction;
class QLabel;
class SalesListPage;
namespace store {
class Connection;
class Query;
} // namespace store

// The work behind the three sales list pages: search, open and add records,
// mark and delete ticked rows. It runs on the main window's connection and
// query and writes to the main window's status pane.
class SalesLedger : public QObject
{
    Q_OBJECT
public:
    // Runs the sales entry dialog for a record id (empty: a new record) and
    // gives its modal result.
    using SalesDialog = std::function<int(const QString& id)>;

    SalesLedger(store::Connection* connection, store::Query* query, QLabel* statusPane,
                QAction* exportAction, const std::array<SalesListPage*, 3>& pages,
                QObject* parent = nullptr);

    void setSalesDialog(SalesDialog dialog) { m_salesDialog = std::move(dialog); }

    // Empties the status pane and every list (mode 2).
    bool initComponents(int vp_iInitGb);

    void search(SalesListPage* page);
    void openRecord(SalesListPage* page, int row);
    void insertRecord(SalesListPage* page);
    void markRow(SalesListPage* page, int row, bool state);
    void deleteTicked(SalesListPage* page);

    // The ids of the ticked rows that hold one, top to bottom, joined by ", ".
    static QString tickedIds(const SalesListPage* page);

private:
    void runDialog(SalesListPage* page, const QString& id);

    store::Connection* m_connection;
    store::Query* m_query;
    QLabel* m_status;
    QAction* m_export;
    std::array<SalesListPage*, 3> m_pages;
    SalesDialog m_salesDialog;
};

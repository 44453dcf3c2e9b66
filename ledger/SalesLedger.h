#pragma once

#include <QDate>
#include <QObject>
#include <array>
#include <functional>
#include <optional>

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

    // A search from the page's filters, as its Search button asks.
    void search(SalesListPage* page);
    // Lists exactly the records of one workplace on one day (an empty id: the
    // records without a workplace), as a day opened on a business overview
    // asks; the filters show the day. The page keeps listing that day after a
    // save or a delete, until the next search from its filters.
    void searchDay(SalesListPage* page, const QString& workId, QDate day);
    void openRecord(SalesListPage* page, int row);
    void insertRecord(SalesListPage* page);
    void markRow(SalesListPage* page, int row, bool state);
    void deleteTicked(SalesListPage* page);

    // The ids of the ticked rows that hold one, top to bottom, joined by ", ".
    static QString tickedIds(const SalesListPage* page);

private:
    struct Day
    {
        QString workId;
        QDate day;
    };

    void runDialog(SalesListPage* page, const QString& id);
    // Lists again what the page lists now: its day, or its filters.
    void listAgain(SalesListPage* page);
    // False when there is no server to ask: the status pane says so.
    bool fill(SalesListPage* page, const QString& sql, const QString& totalCaption);
    std::optional<Day>& dayOf(SalesListPage* page);

    store::Connection* m_connection;
    store::Query* m_query;
    QLabel* m_status;
    QAction* m_export;
    std::array<SalesListPage*, 3> m_pages;
    SalesDialog m_salesDialog;
    std::array<std::optional<Day>, 3> m_days;
};

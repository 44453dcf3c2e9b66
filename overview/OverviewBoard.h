#pragma once

#include "overview/MonthOverview.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <array>

class QLabel;
class QWidget;
namespace store {
class Connection;
class Query;
} // namespace store

namespace overview {

class OverviewPage;

// The six overview pages in their sheets, in the order of the business
// kinds, and the work behind them: each page reads its month on the main
// window's connection when it asks, and the first time it is shown. It only
// reads.
class OverviewBoard : public QObject
{
    Q_OBJECT
public:
    OverviewBoard(store::Connection* connection, store::Query* query, QLabel* statusPane,
                  const std::array<QWidget*, businessKindCount>& sheets, QObject* parent = nullptr);

    const std::array<OverviewPage*, businessKindCount>& pages() const { return m_pages; }

    // Reads the page's month and shows it; without a server the status pane
    // says so, as a search does, and the page keeps what it showed, its
    // fields put back to the month shown. Failures of the read raise
    // store::Failure likewise.
    void refresh(OverviewPage* page);

signals:
    // A day of a workplace was opened on one of the pages.
    void dayOpened(const QString& workId, QDate day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    store::Connection* m_connection;
    store::Query* m_query;
    QLabel* m_status;
    // What the board last put into the status pane: the only text it clears
    // there, so that other messages (the greeting after sign-in) stay.
    QString m_message;
    std::array<OverviewPage*, businessKindCount> m_pages;
    std::array<bool, businessKindCount> m_loaded{};
};

} // namespace overview

/*
 * Builds one OverviewPage per business kind inside the given sheets and answers their requests by
 * reading the month through loadMonth on the shared query. A page's refresh button and its first
 * Show event both end in refresh(), and m_loaded records which pages have been filled, so showing
 * a page again does not read again. refresh checks the connection first and clears only the status
 * text the board itself put there. When the check or the read throws, the page's fields are put
 * back to the month it shows and the exception goes on. Every page's dayOpened is passed on
 * unchanged.
 */
#include "overview/OverviewBoard.h"

#include "overview/MonthLoader.h"
#include "overview/OverviewPage.h"
#include "store/Busy.h"
#include "store/Connection.h"
#include "store/Query.h"
#include "store/ServerMessage.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTimer>

namespace overview {

namespace {

// Puts the new page into the sheet. The sheet gets a vertical layout without margins only when it
// has none, so a sheet that already has a layout keeps it and the page is appended to it.
OverviewPage* addPage(BusinessKind kind, QWidget* sheet)
{
    auto* page = new OverviewPage(kind, sheet);
    if (!sheet->layout()) {
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    sheet->layout()->addWidget(page);
    return page;
}

} // namespace

OverviewBoard::OverviewBoard(store::Connection* connection, store::Query* query, QLabel* statusPane,
                             const std::array<QWidget*, 6>& sheets, QObject* parent)
    : QObject(parent), m_connection(connection), m_query(query), m_status(statusPane)
{
    // BusinessKind(i) pairs each sheet with the kind at the same index, so the sheets must come in
    // enumeration order; the event filter lets the board see each page's first Show.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        OverviewPage* page = addPage(BusinessKind(i), sheets[i]);
        m_pages[i] = page;
        connect(page, &OverviewPage::refreshRequested, this, [this, page] { refresh(page); });
        connect(page, &OverviewPage::dayOpened, this, &OverviewBoard::dayOpened);
        page->installEventFilter(this);
    }
}

void OverviewBoard::refresh(OverviewPage* page)
{
    // The pane is cleared only while it still holds the board's own message, so any text put there
    // since stays.
    if (!m_message.isEmpty() && m_status->text() == m_message)
        m_status->clear();
    m_message.clear();
    store::BusyScope busy(QStringLiteral("조회 중"));
    bool connected = false;
    try {
        connected = m_connection->checkConnected();
    } catch (...) {
        // Cancelled while the server was being reached.
        page->showFiltersOfOverview();
        throw;
    }
    if (!connected) {
        m_message = store::notConnectedStatus();
        m_status->setText(m_message);
        page->showFiltersOfOverview();
        return;
    }
    // loadMonth runs on the shared query, so whatever that query still held is closed first.
    m_query->close();
    MonthOverview month;
    try {
        // Passing today's date makes days before it count as past, so they can be marked missing.
        month = loadMonth(*m_query, page->kind(), page->month(), page->workFilter(),
                          QDate::currentDate());
    } catch (...) {
        page->showFiltersOfOverview();
        throw;
    }
    page->setOverview(month);
    // Finds the page's slot by pointer; a page not on the board gives m_pages.size() and is
    // skipped. Marking it loaded keeps a later first Show from reading again.
    const auto i = std::size_t(std::find(m_pages.begin(), m_pages.end(), page) - m_pages.begin());
    if (i < m_loaded.size())
        m_loaded[i] = true;
}

bool OverviewBoard::eventFilter(QObject* watched, QEvent* event)
{
    // A page shows its month the first time it comes up; later it keeps what
    // it shows until asked again.
    if (event->type() == QEvent::Show) {
        const auto it = std::find(m_pages.begin(), m_pages.end(), watched);
        // m_loaded is set before the deferred read runs, so a second Show in between queues no
        // second read.
        if (it != m_pages.end() && !m_loaded[std::size_t(it - m_pages.begin())]) {
            OverviewPage* page = *it;
            m_loaded[std::size_t(it - m_pages.begin())] = true;
            // The read runs from the event loop after the Show event has been handled, not inside
            // the filter.
            QTimer::singleShot(0, page, [this, page] { refresh(page); });
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace overview

#include "ledger/SalesLedger.h"

#include "ledger/LedgerStatements.h"
#include "ledger/SalesColumns.h"
#include "ledger/SalesListPage.h"
#include "store/Busy.h"
#include "store/Connection.h"
#include "store/Convert.h"
#include "store/Failure.h"
#include "store/Query.h"
#include "store/Retry.h"
#include "store/ServerMessage.h"
#include "widgets/ColumnWidths.h"
#include "widgets/DateEdit.h"
#include "widgets/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>
#include <array>

SalesLedger::SalesLedger(store::Connection* connection, store::Query* query, QLabel* statusPane,
                         QAction* exportAction, const std::array<SalesListPage*, 3>& pages,
                         QObject* parent)
    : QObject(parent), m_connection(connection), m_query(query), m_status(statusPane),
      m_export(exportAction), m_pages(pages)
{
}

bool SalesLedger::initComponents(int vp_iInitGb)
{
    if (vp_iInitGb == 2) {
        m_status->clear();
        for (SalesListPage* page : m_pages)
            page->grid->clearNormalCells(2);
    }
    return true;
}

std::optional<SalesLedger::Day>& SalesLedger::dayOf(SalesListPage* page)
{
    const auto i = std::size_t(std::find(m_pages.begin(), m_pages.end(), page) - m_pages.begin());
    Q_ASSERT(i < m_days.size());
    return m_days[i];
}

void SalesLedger::search(SalesListPage* page)
{
    dayOf(page).reset();
    const QString place = page->workText();
    fill(page, ledger::makeSelQuery(page->workValue(), page->compactDate(), page->memberName()),
         place.isEmpty() ? QStringLiteral("총") : place);
}

void SalesLedger::searchDay(SalesListPage* page, const QString& workId, QDate day)
{
    dayOf(page) = Day{workId, day};
    page->comboWork->setEditText(workId);
    page->saleDate->setDate(day);
    page->member->clear();
    const QString place = workId.isEmpty() ? QStringLiteral("(사업장 없음)") : workId;
    if (fill(page, ledger::makeDayQuery(workId, store::compactDate(day)), place))
        m_status->setText(QStringLiteral("%1 %2의 마감 기록")
                              .arg(place, day.toString(QStringLiteral("yyyy-MM-dd"))));
}

void SalesLedger::listAgain(SalesListPage* page)
{
    if (const std::optional<Day> day = dayOf(page))
        searchDay(page, day->workId, day->day);
    else
        search(page);
}

bool SalesLedger::fill(SalesListPage* page, const QString& sql, const QString& totalCaption)
{
    // Filling and sizing a long list takes a while after the server answered.
    store::BusyScope busy(QStringLiteral("조회 중"));
    bool connected = false;
    try {
        connected = m_connection->checkConnected();
    } catch (const store::Failure&) {
        // Cancelled while the server was being reached: the lists end as
        // after a failed search.
        initComponents(2);
        throw;
    }
    if (!connected) {
        m_status->setText(store::notConnectedStatus());
        return false;
    }
    initComponents(2);
    m_query->close();
    m_query->setSql(sql);
    // The rows go from the client library straight into the grid's storage,
    // one at a time: the whole result is never held twice.
    m_query->openStreaming();

    // Grid column c shows result field index[c - 1].
    constexpr int fieldCount = ledger::salesColumnCount - 1;
    std::array<int, fieldCount> index;
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = m_query->requireField(QString::fromLatin1(ledger::salesColumns[i + 1].field));

    StringGrid* grid = page->grid;
    GridStore& cells = grid->store();
    // Measured while they come, between the breaths of the stream: sizing
    // the columns of a million rows afterwards would hold the window still.
    ColumnWidths widths(*grid);
    // Sums are 64-bit: a long list of large amounts cannot overflow them.
    std::array<qint64, ledger::amountColumns.size()> sums{};
    std::array<const char*, fieldCount> values;
    std::array<std::size_t, fieldCount> lengths;
    try {
        for (int row = 1; !m_query->eof(); ++row) {
            if (row >= cells.rowCount())
                cells.setRowCount(row + 1);
            for (std::size_t i = 0; i < index.size(); ++i)
                values[i] = m_query->rawValue(index[i], &lengths[i]);
            cells.fillRowUtf8(row, 1, values.data(), lengths.data(), fieldCount);
            widths.measureRow(1, values.data(), lengths.data(), fieldCount);
            for (std::size_t s = 0; s < sums.size(); ++s)
                sums[s] += m_query->wholeNumberAt(index[std::size_t(ledger::amountColumns[s] - 1)]);
            m_query->next();
        }
    } catch (...) {
        // A failure half-way leaves the list emptied, not half filled.
        m_query->close();
        grid->clearNormalCells(2);
        throw;
    }
    const qint64 n = m_query->recordCount();
    m_query->close();
    if (n > 0)
        m_export->setEnabled(true);

    if (n > 0) {
        const int total = cells.rowCount();
        cells.setRowCount(total + 1);
        cells.setCell(2, total, totalCaption);
        cells.setCell(6, total, QStringLiteral("매출합계"));
        for (std::size_t s = 0; s < sums.size(); ++s)
            cells.setCell(ledger::amountColumns[s], total, QString::number(sums[s]));
    }
    cells.setAllCheckBoxes(true, false);
    grid->endFill();
    grid->autoSizeColumns(10, widths);
    return true;
}

void SalesLedger::runDialog(SalesListPage* page, const QString& id)
{
    if (m_salesDialog && m_salesDialog(id) == 1)
        listAgain(page);
}

void SalesLedger::insertRecord(SalesListPage* page)
{
    runDialog(page, QString());
}

void SalesLedger::openRecord(SalesListPage* page, int row)
{
    // Only record rows carry an id; the header never opens anything.
    if (row < 1)
        return;
    runDialog(page, page->grid->cell(1, row).trimmed());
}

void SalesLedger::markRow(SalesListPage* page, int row, bool state)
{
    page->grid->setRowSelect(row, state);
}

QString SalesLedger::tickedIds(const SalesListPage* page)
{
    const StringGrid* grid = page->grid;
    QStringList ids;
    for (int row = 1; row < grid->rowCount(); ++row) {
        bool checked = false;
        if (!grid->getCheckBoxState(0, row, &checked) || !checked)
            continue;
        const QString id = grid->cell(1, row);
        if (!id.isEmpty())
            ids << id;
    }
    return ids.join(QStringLiteral(", "));
}

void SalesLedger::deleteTicked(SalesListPage* page)
{
    // Without a server a delete would be silently nothing: say so as a
    // search does.
    {
        store::BusyScope busy(QStringLiteral("삭제 중"));
        if (!m_connection->checkConnected()) {
            m_status->setText(store::notConnectedStatus());
            return;
        }
    }
    const QString ids = tickedIds(page);
    if (ids.isEmpty()) {
        m_status->setText(QStringLiteral("선택한 데이터가 없습니다."));
        return;
    }
    // Owned by the page's window: a box without a living owner may be taken
    // for the last window and quit the program when it closes.
    QMessageBox question(QMessageBox::NoIcon, QStringLiteral("확인"),
                         QStringLiteral("선택한 데이터를 삭제 하시겠습니까?"),
                         QMessageBox::Ok | QMessageBox::Cancel, page->window());
    question.setDefaultButton(QMessageBox::Ok);
    if (question.exec() != QMessageBox::Ok)
        return;
    {
        store::BusyScope busy(QStringLiteral("삭제 중"));
        m_query->setSql(ledger::makeDelQuery(ids));
        // A delete by ids may run again: after a conflict the server undid it,
        // after a lost connection it deletes what is left of the same rows.
        try {
            store::retryConflicts([this] { m_query->execute(); });
        } catch (const store::Failure& failure) {
            if (!failure.connectionLost() || !m_connection->checkConnected())
                throw;
            store::retryConflicts([this] { m_query->execute(); });
        }
    }
    listAgain(page);
}

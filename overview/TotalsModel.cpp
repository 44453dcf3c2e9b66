/*
 * Table model of per-workplace totals with one extra last row for the whole overview's totals. The
 * first column labels the workplace, and the others each read one field of Totals through value().
 * setOverview copies the overview inside a model reset so attached views fetch everything again.
 * Display text, colours and captions serve both an on-screen view and the report's totals table,
 * and ValueRole gives the raw figure.
 */
#include "overview/TotalsModel.h"

#include "overview/DayMarks.h"

#include <QBrush>
#include <QFont>

namespace overview {

TotalsModel::TotalsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TotalsModel::setOverview(const MonthOverview& overview)
{
    // The reset brackets the copy, so no view reads rows while the overview changes.
    beginResetModel();
    m_overview = overview;
    endResetModel();
}

int TotalsModel::rowCount(const QModelIndex& parent) const
{
    // One past totalRow(), so the total row is always the last row.
    return parent.isValid() ? 0 : totalRow() + 1;
}

int TotalsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TotalsModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range indices yield an empty variant rather than reading past the workplaces.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const bool total = index.row() == totalRow();
    const int column = index.column();
    // Bold and shading of the total row apply to every column, so they are checked before the
    // column branch.
    if (role == Qt::FontRole && total) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role == Qt::BackgroundRole && total)
        return QBrush(QColor(0xe9, 0xec, 0xf1));
    if (column == WorkplaceColumn) {
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        // Workplace rows index the workplaces by row number; the total row shows a fixed caption.
        return total ? QStringLiteral("합계") : workplaceLabel(m_overview.workplaces[index.row()]);
    }
    const Totals& totals = total ? m_overview.total : m_overview.workplaces[index.row()].totals;
    const qint64 figure = value(totals, column);
    switch (role) {
    case Qt::DisplayRole:
        // The display role shows formatted text, while ValueRole below returns the plain qint64.
        return amountText(figure);
    case ValueRole:
        return figure;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Positive missing, overlapping and inconsistent day counts take their mark's colour. Any
        // negative figure turns red; everything else gets no colour, so the view's default
        // applies.
        if (figure > 0 && (column == MissingColumn || column == InconsistentColumn ||
                           column == OverlappingColumn))
            return QBrush(markColor(column == MissingColumn       ? Mark::Missing
                                    : column == OverlappingColumn ? Mark::Overlapping
                                                                  : Mark::Inconsistent));
        return figure < 0 ? QVariant(QBrush(QColor(0xc6, 0x28, 0x28))) : QVariant();
    default:
        return {};
    }
}

QVariant TotalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return caption(section);
    // Vertical headers and other roles fall through to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString TotalsModel::caption(int column)
{
    switch (column) {
    case WorkplaceColumn:
        return QStringLiteral("사업장");
    case SaleColumn:
        return QStringLiteral("매출금액");
    case CardColumn:
        return QStringLiteral("카드");
    case CashColumn:
        return QStringLiteral("현금");
    case CouponColumn:
        return QStringLiteral("쿠폰");
    case SpendColumn:
        return QStringLiteral("지출금액");
    case ClosingColumn:
        return QStringLiteral("마감금액");
    case RecordsColumn:
        return QStringLiteral("건수");
    case ClosedColumn:
        return QStringLiteral("마감일");
    case MissingColumn:
        return QStringLiteral("누락일");
    case OverlappingColumn:
        return QStringLiteral("중복일");
    case InconsistentColumn:
        return QStringLiteral("불일치일");
    default:
        return {};
    }
}

qint64 TotalsModel::value(const Totals& totals, int column)
{
    // WorkplaceColumn and unknown columns give 0.
    switch (column) {
    case SaleColumn:
        return totals.sale;
    case CardColumn:
        return totals.card;
    case CashColumn:
        return totals.cash;
    case CouponColumn:
        return totals.coupon;
    case SpendColumn:
        return totals.spend;
    case ClosingColumn:
        return totals.closing;
    case RecordsColumn:
        return totals.records;
    case ClosedColumn:
        return totals.closedDays;
    case MissingColumn:
        return totals.missingDays;
    case OverlappingColumn:
        return totals.overlappingDays;
    case InconsistentColumn:
        return totals.inconsistentDays;
    default:
        return 0;
    }
}

bool TotalsModel::isAmount(int column)
{
    // True for the columns whose enum values lie from SaleColumn through ClosingColumn.
    return column >= SaleColumn && column <= ClosingColumn;
}

} // namespace overview

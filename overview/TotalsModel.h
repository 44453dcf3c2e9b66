#pragma once

#include "overview/MonthOverview.h"

#include <QAbstractTableModel>

namespace overview {

// The month's sums: one row per workplace, then the row of the whole page.
class TotalsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        WorkplaceColumn,
        SaleColumn,
        CardColumn,
        CashColumn,
        CouponColumn,
        SpendColumn,
        ClosingColumn,
        RecordsColumn,
        ClosedColumn,
        MissingColumn,
        OverlappingColumn,
        InconsistentColumn,
        ColumnCount,
    };

    enum Role
    {
        ValueRole = Qt::UserRole, // a figure as a number (qint64)
    };

    explicit TotalsModel(QObject* parent = nullptr);

    void setOverview(const MonthOverview& overview);
    int totalRow() const { return int(m_overview.workplaces.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    static QString caption(int column);
    static qint64 value(const Totals& totals, int column);
    // Won rather than a count of records or days.
    static bool isAmount(int column);

private:
    MonthOverview m_overview;
};

} // namespace overview

#pragma once

#include "overview/MonthOverview.h"
#include "widgets/WatchedFields.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class DatePicker;
class QChart;
class QChartView;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace overview {

class CalendarModel;
class TotalsModel;

// One business overview page: the filter panel (month, workplace id prefix,
// refresh, PDF, print, workbook) above three tabs: the calendar of daily
// closings, the month's totals and the chart of daily sales. The same design
// serves the six business kinds; every named control ends in the kind's
// suffix ("_Total", "_PCroom", "_Multiroom", "_CoffeeShop", "_Market",
// "_RentPC"). The page reads nothing itself: whoever owns it answers
// refreshRequested() with setOverview().
class OverviewPage : public QWidget
{
    Q_OBJECT
public:
    explicit OverviewPage(BusinessKind kind, QWidget* parent = nullptr);

    static QString nameSuffix(BusinessKind kind);

    BusinessKind kind() const { return m_kind; }
    // The 1st of the chosen month.
    QDate month() const;
    void setMonth(QDate month);
    // The workplace id prefix typed, without blanks; empty for every one.
    QString workFilter() const;

    // Shows the month: calendar, totals, chart and the summary line.
    void setOverview(const MonthOverview& overview);
    const MonthOverview& overview() const { return m_overview; }
    // Puts the month and the workplace prefix of the month shown back into
    // their fields, so that after a failed refresh they say what is shown.
    void showFiltersOfOverview();

    QFrame* panel;
    QLabel* labelMonth;
    DatePicker* monthEdit;
    QLabel* labelWork;
    QLineEdit* workEdit;
    QPushButton* refreshButton;
    QPushButton* pdfButton;
    QPushButton* printButton;
    QPushButton* excelButton;
    QLabel* summary;
    QTabWidget* tabs;
    QLabel* legend;
    QTableView* calendarView;
    QTableView* totalsView;
    QChartView* chartView;
    CalendarModel* calendarModel;
    TotalsModel* totalsModel;

public slots:
    // Each asks for its file or printer, then writes the month shown.
    void savePdf();
    void printReport();
    void saveExcel();

signals:
    void refreshRequested();
    // A day of a workplace was double-clicked or Enter was pressed on it.
    void dayOpened(const QString& workId, QDate day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openDay(const QModelIndex& index);
    void watchMonthClick(QObject* watched, QEvent* event);
    void sizeCalendar();
    // The totals and the chart are laid out for a month only when their tab
    // shows: measuring every workplace's figures and laying out the chart
    // took as long as painting the calendar.
    void bringCurrentTabUpToDate();
    QFileDialog* saveDialog(QPointer<QFileDialog>& dialog, const char* name, const QString& suffix,
                            const QString& filter);
    QString suggestedFileName(const QString& suffix) const;

    BusinessKind m_kind;
    QString m_suffix;
    MonthOverview m_overview;
    QChart* m_chart;
    bool m_totalsStale = false;
    bool m_chartStale = false;
    WatchedFields m_keyFields;
    QPointer<QFileDialog> m_pdfDialog;
    QPointer<QFileDialog> m_excelDialog;
    // The month field got the focus from a mouse press that has not been
    // released yet.
    bool m_monthClicked = false;
};

} // namespace overview

/*
 * Turns a MonthOverview into two xls::Sheet values, the calendar and the totals, and writes them
 * to a workbook file. The calendar sheet is read out of a CalendarModel filled with the same
 * overview, so its cells match the page's calendar: counts become numbers and marks stay text. The
 * totals sheet takes its columns, captions and values from TotalsModel, with the workplace split
 * into an id column and a name column. write renames the new sheets against those already in the
 * file and turns xls::Error into base::Failure with a Korean message.
 */
#include "overview/OverviewExport.h"

#include "base/Failure.h"
#include "overview/CalendarModel.h"
#include "overview/DayMarks.h"
#include "overview/TotalsModel.h"
#include "store/Busy.h"
#include "xls/ErrorMessage.h"
#include "xls/Workbook.h"

#include <QFile>
#include <QFileInfo>

namespace overview::OverviewExport {

namespace {

// An empty string becomes an empty cell rather than a cell holding empty text.
xls::Cell text(const QString& s)
{
    return s.isEmpty() ? xls::Cell() : xls::Cell(s.toStdU16String());
}

xls::Sheet calendarSheet(const MonthOverview& overview, BusinessKind kind)
{
    CalendarModel calendar;
    calendar.setOverview(overview);
    xls::Sheet sheet;
    sheet.name = "달력";
    sheet.rows.push_back({text(reportTitle(overview.month, kind))});

    // The workplace's id and name in columns of their own, to sort and filter by.
    std::vector<xls::Cell> head{text(QStringLiteral("사업장코드")),
                                text(QStringLiteral("사업장명"))};
    // Day columns get the day of the month as a number. Columns past the days, where dayOfColumn
    // gives an invalid date, get the count captions counted from firstCountColumn, so the first
    // count column gets countCaption(0).
    for (int c = calendar.firstDayColumn(); c < calendar.columnCount(); ++c) {
        const QDate day = calendar.dayOfColumn(c);
        head.push_back(day.isValid()
                           ? xls::Cell(double(day.day()))
                           : text(CalendarModel::countCaption(c - calendar.firstCountColumn())));
    }
    sheet.rows.push_back(std::move(head));

    for (int row = 0; row < calendar.rowCount(); ++row) {
        std::vector<xls::Cell> cells;
        // Rows before countRow are the workplaces, in the order of overview.workplaces. The rows
        // from countRow on are the model's summary rows: their caption comes from its column 0 and
        // their name cell stays empty, so the columns still line up.
        if (row < calendar.countRow()) {
            const WorkplaceMonth& workplace = overview.workplaces[row];
            cells.push_back(text(workplace.id));
            cells.push_back(text(workplaceName(workplace)));
        } else {
            cells.push_back(text(calendar.index(row, 0).data().toString()));
            cells.emplace_back();
        }
        for (int c = calendar.firstDayColumn(); c < calendar.columnCount(); ++c) {
            const QModelIndex index = calendar.index(row, c);
            // A cell that carries CountRole is written as a number a spreadsheet can sum; any
            // other cell is written as its display text, the day's mark.
            const QVariant count = index.data(CalendarModel::CountRole);
            cells.push_back(count.isValid() ? xls::Cell(double(count.toInt()))
                                            : text(index.data().toString()));
        }
        sheet.rows.push_back(std::move(cells));
    }
    // One blank row separates the table from the legend.
    sheet.rows.emplace_back();
    sheet.rows.push_back({text(legendText())});
    return sheet;
}

xls::Sheet totalsSheet(const MonthOverview& overview, BusinessKind kind)
{
    xls::Sheet sheet;
    sheet.name = "합계";
    sheet.rows.push_back({text(reportTitle(overview.month, kind))});
    std::vector<xls::Cell> head{text(QStringLiteral("사업장코드")),
                                text(QStringLiteral("사업장명"))};
    // Starts after WorkplaceColumn because that column is already written as the id and name
    // columns.
    for (int c = TotalsModel::WorkplaceColumn + 1; c < TotalsModel::ColumnCount; ++c)
        head.push_back(text(TotalsModel::caption(c)));
    sheet.rows.push_back(std::move(head));

    const auto addRow = [&sheet](const QString& id, const QString& name, const Totals& totals) {
        std::vector<xls::Cell> cells{text(id), text(name)};
        for (int c = TotalsModel::WorkplaceColumn + 1; c < TotalsModel::ColumnCount; ++c)
            cells.emplace_back(double(TotalsModel::value(totals, c)));
        sheet.rows.push_back(std::move(cells));
    };
    for (const WorkplaceMonth& workplace : overview.workplaces)
        addRow(workplace.id, workplaceName(workplace), workplace.totals);
    // The last row holds the page's totals, captioned in the id column with its name cell left
    // empty.
    addRow(QStringLiteral("합계"), QString(), overview.total);
    return sheet;
}

} // namespace

std::vector<xls::Sheet> sheets(const MonthOverview& overview, BusinessKind kind)
{
    std::vector<xls::Sheet> result;
    result.push_back(calendarSheet(overview, kind));
    result.push_back(totalsSheet(overview, kind));
    return result;
}

void write(const QString& path, const MonthOverview& overview, BusinessKind kind)
{
    store::BusyScope busy;
    base::failureFrom<xls::Error>(
        [&] {
            // QFile::encodeName gives the path in the file system's local encoding for the
            // std::string interface of xls.
            const std::string file = QFile::encodeName(path).toStdString();
            std::vector<xls::Sheet> all = sheets(overview, kind);
            // Names are checked only against a file that exists. Each new name is added to taken,
            // so the two new sheets cannot end up with the same name either.
            if (QFileInfo::exists(path)) {
                std::vector<std::string> taken = xls::sheetNames(file);
                for (xls::Sheet& sheet : all) {
                    sheet.name = xls::uniqueSheetName(sheet.name, taken);
                    taken.push_back(sheet.name);
                }
            }
            xls::exportSheets(file, all);
        },
        xls::koreanMessage);
}

} // namespace overview::OverviewExport

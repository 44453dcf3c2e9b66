#pragma once

#include "overview/MonthOverview.h"

#include <QString>

class QPagedPaintDevice;

namespace overview {

// The month's report on A4 landscape: title, the calendar with its marks and
// legend (its rows run on over as many pages as they need), the totals and
// the chart of daily sales. The same pages go to a PDF file and to a printer.
class OverviewReport
{
public:
    OverviewReport(MonthOverview overview, BusinessKind kind);

    QString title() const;

    // Writes the report as a PDF with its Korean font embedded. The file
    // takes the place of `path` only once complete. Raises base::Failure
    // with the reason when it cannot.
    void writePdf(const QString& path) const;

    // A4 landscape with 10 mm margins; a printer gets it before its dialog
    // shows, so that the user sees and may change it.
    static void setUpPage(QPagedPaintDevice* device);

    // Lays the pages out on `device` (a printer or a PDF writer), which must
    // not be painted on yet.
    void paint(QPagedPaintDevice* device) const;

private:
    MonthOverview m_overview;
    BusinessKind m_kind;
};

} // namespace overview

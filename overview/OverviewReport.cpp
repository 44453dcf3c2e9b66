/*
 * Renders a month overview onto a paged device in two passes. ReportPainter first plans which rows
 * of the calendar and totals tables go on which page and at what height. It then paints each
 * page's header, footer and pieces from that plan; the plan must come first because every footer
 * prints the page count. Calendar and totals cells come from CalendarModel and TotalsModel, fed
 * the same overview, so the print shows the text, colours and alignment those models give. The
 * chart is filled by fillSalesChart in an off-screen scene and scaled onto the page, and writePdf
 * runs the same painting into a QPdfWriter on a QSaveFile.
 */
#include "overview/OverviewReport.h"

#include "base/Failure.h"
#include "overview/CalendarModel.h"
#include "overview/DayMarks.h"
#include "overview/SalesChart.h"
#include "overview/TotalsModel.h"

#include <QChart>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace overview {

namespace {

// A TrueType font, so that the PDF embeds the subset it uses and the Korean
// text stays text (searchable, copyable) on any reader. NanumBarunGothic
// rather than NanumGothic: NanumGothic gives U+0001 the glyph of the space,
// and Qt names a glyph by its lowest character, so every space of the text
// would be copied out of the PDF as U+0001.
QString reportFamily()
{
    // The family is chosen once per process, on the first call, because of the function-local
    // static; fonts installed afterwards are not seen. When neither wanted family is installed,
    // the system's general font is used.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* wanted : {"NanumBarunGothic", "NanumGothic"})
            if (families.contains(QString::fromLatin1(wanted)))
                return QString::fromLatin1(wanted);
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont reportFont(qreal points, bool bold = false)
{
    QFont font(reportFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

enum class Section
{
    Calendar,
    Totals,
    Chart,
};

// One section's rows [first, last) on a page, from `top` down.
struct Piece
{
    // For Calendar and Totals, first and last are row indices into that section's model; a Chart
    // piece leaves both at 0.
    Section section;
    int first = 0;
    int last = 0;
    // Device y where the piece's heading starts, fixed by plan() before any painting.
    qreal top = 0;
    // Set on every piece of a section after its first, so the heading gets the continuation
    // suffix.
    bool continued = false;
};

class ReportPainter
{
public:
    ReportPainter(const MonthOverview& overview, BusinessKind kind, QPagedPaintDevice* device)
        : m_overview(overview), m_kind(kind), m_device(device)
    {
        m_calendar.setOverview(overview);
        m_totals.setOverview(overview);
        // Device units per millimetre, taken from the vertical logical DPI: at the PDF writer's
        // 300 dpi this is 300 / 25.4 ≈ 11.81, so the 17 mm header is about 200.8 units.
        m_mm = device->logicalDpiY() / 25.4;
        // Width and height are the device's paintable area, so every coordinate below starts at
        // the inner corner of the margins.
        m_width = device->width();
        m_height = device->height();
    }

    void run()
    {
        // Planning happens before the painter begins: it fills m_pages and sizes the totals
        // through font metrics on the device alone.
        plan();
        QPainter painter;
        // When the device cannot be opened, nothing is painted and the caller gets base::Failure.
        if (!painter.begin(m_device))
            throw base::Failure(QStringLiteral("보고서를 출력할 수 없습니다."));
        // Points at a stack painter, so the paint methods are valid only inside this call.
        m_painter = &painter;
        for (std::size_t page = 0; page < m_pages.size(); ++page) {
            // The device already has its first page; a new one is requested only between planned
            // pages.
            if (page > 0)
                m_device->newPage();
            paintHeader(int(page));
            for (const Piece& piece : m_pages[page]) {
                switch (piece.section) {
                case Section::Calendar:
                    paintCalendar(piece);
                    break;
                case Section::Totals:
                    paintTotals(piece);
                    break;
                case Section::Chart:
                    paintChart(piece);
                    break;
                }
            }
        }
        painter.end();
    }

private:
    qreal mm(qreal v) const { return v * m_mm; }
    // The 17 mm header holds the 9 mm title, the 5 mm summary and the rule at 15 mm drawn by
    // paintHeader. The footer takes the bottom 6 mm of the paintable height.
    qreal headerHeight() const { return mm(17); }
    qreal footerHeight() const { return mm(6); }
    qreal bodyBottom() const { return m_height - footerHeight(); }
    qreal headingHeight() const { return mm(6); }
    qreal calendarHeadHeight() const { return mm(8); }
    qreal calendarRowHeight() const { return mm(4.4); }
    qreal legendHeight() const { return mm(6); }
    qreal totalsRowHeight() const { return mm(5); }
    qreal gap() const { return mm(5); }

    // Splits a section of `rows` rows into pieces down the pages; each piece
    // repeats the column headings. A section that would begin with a lone row
    // at the foot of a page begins on the next one.
    void flow(Section section, int rows, qreal head, qreal rowHeight, qreal tail)
    {
        int first = 0;
        bool continued = false;
        for (;;) {
            // The room left for rows once the heading, the column head and the tail are set aside,
            // because each piece repeats all three. For example, 150 units of room at 52 units a
            // row gives fits = 2.
            const qreal room = bodyBottom() - m_y - headingHeight() - head - tail;
            const int fits = std::max(0, int(room / rowHeight));
            // Two rows, or one when only one is left, so that more rows never begin with a lone
            // row at the foot of a page. Even an empty section needs 1.
            const int needed = std::max(1, std::min(2, rows - first));
            // A fresh page takes at least one row, however small the paper.
            if (fits < needed && m_y > headerHeight()) {
                newPage();
                continue;
            }
            // With 10 rows and 6 that fit, this piece takes rows 0 to 6 and the next page gets 6
            // to 10. With 0 rows, one piece with first == last == 0 is still placed, drawing the
            // heading and column head alone.
            const int last = std::min(rows, first + std::max(fits, 1));
            m_pages.back().push_back({section, first, last, m_y, continued});
            // Moves the cursor below everything this piece draws, plus a gap, so the next section
            // starts underneath.
            m_y += headingHeight() + head + (last - first) * rowHeight + tail + gap();
            first = last;
            continued = true;
            if (first >= rows)
                break;
            // The rest of a section always begins at the top of a new page.
            newPage();
        }
    }

    void newPage()
    {
        // Extends only the plan; device pages are made in run().
        m_pages.emplace_back();
        m_y = headerHeight();
    }

    void plan()
    {
        // Must run before painting, because paintTotals reads the column edges and point size it
        // sets. Clearing m_pages lets plan() be repeated.
        sizeTotals();
        m_pages.clear();
        newPage();
        flow(Section::Calendar, m_calendar.rowCount(), calendarHeadHeight(), calendarRowHeight(),
             legendHeight());
        // The totals' column head is one row tall and has no tail.
        flow(Section::Totals, m_totals.rowCount(), totalsRowHeight(), totalsRowHeight(), 0);
        const qreal chartHeight = std::min(mm(120), bodyBottom() - headerHeight() - gap());
        // The chart stays on this page when at least the smaller of its full height and 90 mm
        // remains; paintChart then shrinks it to fit. With 100 mm left, it is drawn 98 mm tall.
        if (bodyBottom() - m_y < std::min(chartHeight, mm(90)))
            newPage();
        m_pages.back().push_back({Section::Chart, 0, 0, m_y, false});
    }

    // The footer's page total comes from the finished plan, which is why run() plans before
    // painting.
    void paintHeader(int page)
    {
        QPainter& p = *m_painter;
        p.setPen(Qt::black);
        p.setFont(reportFont(15, true));
        p.drawText(QRectF(0, 0, m_width, mm(9)), Qt::AlignLeft | Qt::AlignVCenter,
                   reportTitle(m_overview.month, m_kind));
        p.setFont(reportFont(8));
        const Totals& t = m_overview.total;
        const QString summary = QStringLiteral("기준일 %1   사업장 %2곳   매출 %3원   마감 %4일 · "
                                               "누락 %5일 · 중복 %6일 · 불일치 %7일")
                                    .arg(m_overview.today.toString(QStringLiteral("yyyy-MM-dd")))
                                    .arg(m_overview.workplaces.size())
                                    .arg(amountText(t.sale))
                                    .arg(t.closedDays)
                                    .arg(t.missingDays)
                                    .arg(t.overlappingDays)
                                    .arg(t.inconsistentDays);
        p.drawText(QRectF(0, mm(9), m_width, mm(5)), Qt::AlignLeft | Qt::AlignVCenter, summary);
        p.setPen(QPen(Qt::darkGray, mm(0.3)));
        p.drawLine(QPointF(0, mm(15)), QPointF(m_width, mm(15)));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, bodyBottom(), m_width, footerHeight()), Qt::AlignCenter,
                   QStringLiteral("%1 / %2 쪽").arg(page + 1).arg(int(m_pages.size())));
    }

    void paintHeading(const Piece& piece, const QString& text)
    {
        QPainter& p = *m_painter;
        p.setPen(Qt::black);
        p.setFont(reportFont(10, true));
        p.drawText(QRectF(0, piece.top, m_width, headingHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                   piece.continued ? text + QStringLiteral(" (계속)") : text);
    }

    // Column edges: `fixed` widths first and last, the middle columns share
    // what is left.
    static std::vector<qreal> edges(qreal width, qreal first, int middle, int lastCount, qreal last)
    {
        std::vector<qreal> x{0, first};
        // Example: width 1000, first 100, three middle columns and two last columns of 50. Each
        // middle column gets (1000 − 100 − 100) / 3 ≈ 266.7, giving edges 0, 100, 366.7, 633.3,
        // 900, 950, 1000. There is always one more edge than there are columns.
        const qreal each = middle > 0 ? (width - first - lastCount * last) / middle : 0;
        for (int i = 0; i < middle; ++i)
            x.push_back(x.back() + each);
        for (int i = 0; i < lastCount; ++i)
            x.push_back(x.back() + last);
        return x;
    }

    // Draws a vertical line at every edge, a line along the top, and rows + 1 horizontal lines:
    // one under the head and one under each row.
    void gridLines(const std::vector<qreal>& x, qreal top, qreal headHeight, qreal rowHeight,
                   int rows)
    {
        QPainter& p = *m_painter;
        const qreal bottom = top + headHeight + rows * rowHeight;
        p.setPen(QPen(QColor(0x9a, 0xa3, 0xae), mm(0.15)));
        for (qreal edge : x)
            p.drawLine(QPointF(edge, top), QPointF(edge, bottom));
        p.drawLine(QPointF(x.front(), top), QPointF(x.back(), top));
        for (int r = 0; r <= rows; ++r) {
            const qreal y = top + headHeight + r * rowHeight;
            p.drawLine(QPointF(x.front(), y), QPointF(x.back(), y));
        }
    }

    void paintCalendar(const Piece& piece)
    {
        paintHeading(piece, QStringLiteral("마감 달력"));
        QPainter& p = *m_painter;
        const int columns = m_calendar.columnCount();
        const int days = m_calendar.dayCount();
        // The name column is 48 mm wide, the day columns share the middle, and the count columns
        // are 11 mm each. The loops below read x up to columnCount, so that count must not exceed
        // 1 + dayCount + CountColumns.
        const std::vector<qreal> x =
            edges(m_width, mm(48), days, CalendarModel::CountColumns, mm(11));
        const qreal top = piece.top + headingHeight();
        const qreal rowHeight = calendarRowHeight();

        p.fillRect(QRectF(0, top, m_width, calendarHeadHeight()), QColor(0xe9, 0xec, 0xf1));
        p.setFont(reportFont(7, true));
        for (int c = 0; c < columns; ++c) {
            // Header colours come from the model's foreground role, and black is used when it
            // gives none.
            const QVariant fg = m_calendar.headerData(c, Qt::Horizontal, Qt::ForegroundRole);
            p.setPen(fg.isValid() ? fg.value<QBrush>().color() : QColor(Qt::black));
            p.drawText(QRectF(x[std::size_t(c)], top, x[std::size_t(c) + 1] - x[std::size_t(c)],
                              calendarHeadHeight()),
                       Qt::AlignCenter,
                       m_calendar.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        }

        const QFont body = reportFont(7);
        const QFont marks = reportFont(7.5, true);
        const qreal pad = mm(1);
        for (int row = piece.first; row < piece.last; ++row) {
            const qreal y = top + calendarHeadHeight() + (row - piece.first) * rowHeight;
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = m_calendar.index(row, c);
                const QRectF cell(x[std::size_t(c)], y, x[std::size_t(c) + 1] - x[std::size_t(c)],
                                  rowHeight);
                // The background is filled before the empty-text skip, so blank cells still show
                // their tint.
                const QVariant background = index.data(Qt::BackgroundRole);
                if (background.isValid())
                    p.fillRect(cell, background.value<QBrush>());
                const QString text = index.data().toString();
                if (text.isEmpty())
                    continue;
                const QVariant fg = index.data(Qt::ForegroundRole);
                p.setPen(fg.isValid() ? fg.value<QBrush>().color() : QColor(Qt::black));
                // Day cells carry the mark symbols, so they get the larger bold font.
                const bool mark = m_calendar.isDayCell(index);
                p.setFont(mark ? marks : body);
                // An alignment of 0 means the model gave none, and the text falls back to left and
                // vertically centred.
                const int align = index.data(Qt::TextAlignmentRole).toInt();
                const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
                p.drawText(
                    inner, align ? align : int(Qt::AlignLeft | Qt::AlignVCenter),
                    c == 0 ? p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width()))
                           : text);
            }
        }
        // Grid lines come after the cell fills so the fills do not cover them. The legend then
        // takes the tail space that flow reserved directly under the last row.
        gridLines(x, top, calendarHeadHeight(), rowHeight, piece.last - piece.first);
        paintLegend(top + calendarHeadHeight() + (piece.last - piece.first) * rowHeight);
    }

    void paintLegend(qreal top)
    {
        QPainter& p = *m_painter;
        qreal left = 0;
        const qreal box = mm(3.6);
        const qreal y = top + (legendHeight() - box) / 2;
        for (Mark mark : shownMarks) {
            const QRectF swatch(left, y, box, box);
            p.fillRect(swatch, markTint(mark));
            p.setPen(QPen(markColor(mark), mm(0.15)));
            p.drawRect(swatch);
            p.setFont(reportFont(7.5, true));
            p.drawText(swatch, Qt::AlignCenter, markSymbol(mark));
            p.setPen(Qt::black);
            p.setFont(reportFont(7.5));
            const QString name = markName(mark);
            const QRectF label(left + box + mm(1.2), top, mm(20), legendHeight());
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, name);
            // The next entry starts after the label's measured text plus 6 mm, not after the 20 mm
            // label box.
            left = label.left() + p.fontMetrics().horizontalAdvance(name) + mm(6);
        }
        p.setFont(reportFont(7));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(left + mm(4), top, m_width - left - mm(4), legendHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("한 날에 여러 가지가 겹치면 불일치, 중복, 누락, 마감 순으로 "
                                  "하나만 표시합니다. 빈칸은 아직 오지 않은 날입니다."));
    }

    // The totals' column edges and the size of their text: each figure column
    // as wide as its widest text, the workplaces the rest. Where the figures
    // leave the workplaces too little room, the text shrinks until they fit:
    // a figure is never cut.
    void sizeTotals()
    {
        const int columns = m_totals.columnCount();
        const qreal pad = 2 * totalsPad();
        const qreal workplaceRoom = mm(40);
        m_totalsPoints = 8;
        // Starts at 8 pt and measures again after each shrink, since padding and rounding up do
        // not scale with the font. The eighth attempt is taken as it is.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QFontMetricsF body(reportFont(m_totalsPoints), m_device);
            const QFontMetricsF bold(reportFont(m_totalsPoints, true), m_device);
            std::vector<qreal> widths(std::size_t(columns), 0);
            for (int c = 1; c < columns; ++c) {
                // Column 0 is left out here and gets whatever the figure columns leave.
                qreal widest = bold.horizontalAdvance(TotalsModel::caption(c));
                for (int row = 0; row < m_totals.rowCount(); ++row) {
                    const QString text = m_totals.index(row, c).data().toString();
                    // The caption and the total row are bold, so they are measured with the bold
                    // metrics.
                    const QFontMetricsF& metrics = row == m_totals.totalRow() ? bold : body;
                    widest = std::max(widest, metrics.horizontalAdvance(text));
                }
                widths[std::size_t(c)] = std::ceil(widest + pad + mm(0.5));
            }
            qreal figures = 0;
            for (int c = 1; c < columns; ++c)
                figures += widths[std::size_t(c)];
            if (figures + workplaceRoom <= m_width || attempt == 7) {
                // The workplace column's right edge is clamped at 0 when the figures alone exceed
                // the width.
                m_totalsEdges.assign({0, std::max(m_width - figures, qreal(0))});
                for (int c = 1; c < columns; ++c)
                    m_totalsEdges.push_back(m_totalsEdges.back() + widths[std::size_t(c)]);
                return;
            }
            // Shrinks by the ratio of the room to what the figures need, but never below half per
            // attempt. For example, with width 2000, 472 units kept for workplaces and figures of
            // 1800, the factor is 1528 / 1800 ≈ 0.849, so 8 pt becomes about 6.79 pt.
            m_totalsPoints *= std::max(qreal(0.5), (m_width - workplaceRoom) / figures);
        }
    }

    qreal totalsPad() const { return mm(1.2); }

    void paintTotals(const Piece& piece)
    {
        paintHeading(piece, QStringLiteral("사업장별 합계"));
        QPainter& p = *m_painter;
        const int columns = m_totals.columnCount();
        const std::vector<qreal>& x = m_totalsEdges;
        const qreal top = piece.top + headingHeight();
        const qreal rowHeight = totalsRowHeight();
        const qreal pad = totalsPad();

        // The caption band is one figure row tall, matching the head height flow reserved for it.
        p.fillRect(QRectF(0, top, m_width, rowHeight), QColor(0xe9, 0xec, 0xf1));
        p.setPen(Qt::black);
        p.setFont(reportFont(m_totalsPoints, true));
        for (int c = 0; c < columns; ++c)
            p.drawText(QRectF(x[std::size_t(c)], top, x[std::size_t(c) + 1] - x[std::size_t(c)],
                              rowHeight),
                       Qt::AlignCenter, TotalsModel::caption(c));

        const QFont body = reportFont(m_totalsPoints);
        const QFont bold = reportFont(m_totalsPoints, true);
        for (int row = piece.first; row < piece.last; ++row) {
            // One row height below the captions, then rows counted from the piece's first row.
            const qreal y = top + rowHeight + (row - piece.first) * rowHeight;
            const bool total = row == m_totals.totalRow();
            if (total)
                p.fillRect(QRectF(0, y, m_width, rowHeight), QColor(0xe9, 0xec, 0xf1));
            p.setFont(total ? bold : body);
            for (int c = 0; c < columns; ++c) {
                const QModelIndex index = m_totals.index(row, c);
                const QVariant fg = index.data(Qt::ForegroundRole);
                // Colours come from TotalsModel: mark colours for nonzero day counts and red for
                // negative figures.
                p.setPen(fg.isValid() ? fg.value<QBrush>().color() : QColor(Qt::black));
                const QRectF inner(x[std::size_t(c)] + pad, y,
                                   x[std::size_t(c) + 1] - x[std::size_t(c)] - 2 * pad, rowHeight);
                const QString text = index.data().toString();
                if (c == TotalsModel::WorkplaceColumn)
                    p.drawText(
                        inner, Qt::AlignLeft | Qt::AlignVCenter,
                        p.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width())));
                else
                    p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, text);
            }
        }
        gridLines(x, top, rowHeight, rowHeight, piece.last - piece.first);
    }

    void paintChart(const Piece& piece)
    {
        const QRectF target(0, piece.top, m_width,
                            std::min(mm(120), bodyBottom() - piece.top - mm(2)));
        // The chart is laid out at a screen-like size and scaled onto the
        // page, so its text keeps the proportions it has on screen.
        const QSizeF layoutSize(1100, 1100 * target.height() / target.width());
        QGraphicsScene scene;
        auto* chart = new QChart;
        // The scene takes ownership of the chart, so the chart is deleted with the scene when this
        // method returns.
        scene.addItem(chart);
        fillSalesChart(chart, m_overview, reportFont(11));
        chart->setBackgroundRoundness(0);
        chart->setDropShadowEnabled(false);
        chart->resize(layoutSize);
        scene.setSceneRect(QRectF(QPointF(0, 0), layoutSize));
        scene.render(m_painter, target, scene.sceneRect());
    }

    // A reference: the painter must not outlive the overview, which paint() guarantees by using a
    // temporary.
    const MonthOverview& m_overview;
    BusinessKind m_kind;
    QPagedPaintDevice* m_device;
    QPainter* m_painter = nullptr;
    CalendarModel m_calendar;
    TotalsModel m_totals;
    qreal m_mm = 1;
    qreal m_width = 0;
    qreal m_height = 0;
    // The planning cursor: the y where the next piece would start on the last planned page.
    qreal m_y = 0;
    std::vector<std::vector<Piece>> m_pages;
    // Holds one more edge than the totals have columns; it is filled by sizeTotals.
    std::vector<qreal> m_totalsEdges;
    qreal m_totalsPoints = 8;
};

} // namespace

OverviewReport::OverviewReport(MonthOverview overview, BusinessKind kind)
    : m_overview(std::move(overview)), m_kind(kind)
{
}

QString OverviewReport::title() const
{
    return reportTitle(m_overview.month, m_kind);
}

void OverviewReport::setUpPage(QPagedPaintDevice* device)
{
    // Margins are in millimetres. paint() does not call this itself, so a printer keeps whatever
    // layout was chosen in its dialog.
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

void OverviewReport::paint(QPagedPaintDevice* device) const
{
    ReportPainter(m_overview, m_kind, device).run();
}

void OverviewReport::writePdf(const QString& path) const
{
    // QSaveFile writes to a temporary file; when this method throws before commit, that file is
    // discarded and `path` stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw base::Failure(
            QStringLiteral("PDF 파일을 저장할 수 없습니다: %1\n%2").arg(path, file.errorString()));
    {
        // The writer is scoped so that its destruction finishes the PDF before commit.
        QPdfWriter writer(&file);
        // At 300 dpi, one millimetre is about 11.81 device units in the painter's layout.
        writer.setResolution(300);
        writer.setTitle(title());
        writer.setCreator(QStringLiteral("TELU ERP"));
        setUpPage(&writer);
        paint(&writer);
    }
    if (!file.commit())
        throw base::Failure(
            QStringLiteral("PDF 파일을 저장할 수 없습니다: %1\n%2").arg(path, file.errorString()));
}

} // namespace overview

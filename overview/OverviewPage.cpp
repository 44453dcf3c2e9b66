/*
 * Builds one overview page: the filter panel, the summary line and three tabs for the calendar,
 * the totals and the chart, with the buttons wired to the page's signals and slots. setOverview is
 * the only way data comes in. It stores the month, fills both models and sizes the calendar, and
 * marks the totals and the chart stale so that each is redone only when its tab is current. The
 * event filter handles Enter on the calendar (open the day) and on the two filter fields (ask for
 * a refresh), and it watches mouse focus on the month field. PDF, print and workbook export all
 * write m_overview, the month shown, not what the fields currently say.
 */
#include "overview/OverviewPage.h"

#include "base/WorkplaceKinds.h"
#include "overview/CalendarModel.h"
#include "overview/DayMarks.h"
#include "overview/OverviewExport.h"
#include "overview/OverviewReport.h"
#include "overview/SalesChart.h"
#include "overview/TotalsModel.h"
#include "store/Busy.h"
#include "widgets/DatePicker.h"
#include "widgets/FileDialogLook.h"
#include "widgets/FileOffer.h"

#include <QChart>
#include <QChartView>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace overview {

namespace {

// Names the widget with its base name plus the page's kind suffix and returns it, so a widget can
// be created and named in one expression.
template <typename W> W* named(W* w, const QString& name, const QString& suffix)
{
    w->setObjectName(name + suffix);
    return w;
}

// Builds one coloured chip per shown mark, with the same colour, tint, symbol and name the marks
// use, then adds a grey note on blank cells and on which mark wins when a day has several.
QString legendHtml()
{
    QString html;
    for (Mark mark : shownMarks)
        html += QStringLiteral("<span style=\"color:%1; background-color:%2; font-weight:bold\">"
                               "&nbsp;%3&nbsp;</span>&nbsp;%4&nbsp;&nbsp;&nbsp;&nbsp;")
                    .arg(markColor(mark).name(), markTint(mark).name(), markSymbol(mark),
                         markName(mark));
    return html + QStringLiteral("<span style=\"color:#666\">빈칸: 아직 오지 않은 날 · 두 가지 "
                                 "이상이면 급한 것 하나를 표시 (불일치 > 중복 > 누락 > 마감)"
                                 "</span>");
}

QTableView* makeTable(QWidget* parent)
{
    auto* view = new QTableView(parent);
    // Read-only, and one cell selected at a time, so currentIndex names a single day when Enter is
    // pressed.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    // Every row is one line: the view need not measure 300 rows one by one.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    return view;
}

} // namespace

QString OverviewPage::nameSuffix(BusinessKind kind)
{
    // Indexes base::workplaceKinds by the enumerator's value, so that table's order must match
    // BusinessKind.
    return QLatin1Char('_') + QLatin1String(base::workplaceKinds[std::size_t(kind)].name);
}

OverviewPage::OverviewPage(BusinessKind kind, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_suffix(nameSuffix(kind))
{
    setObjectName(QStringLiteral("OverviewPage") + m_suffix);
    const QString& s = m_suffix;

    panel = named(new QFrame(this), QStringLiteral("RzPanel_Overview"), s);
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    auto* filters = new QHBoxLayout(panel);
    filters->setContentsMargins(8, 4, 8, 4);
    filters->setSpacing(6);

    labelMonth =
        named(new QLabel(QStringLiteral("기준월"), panel), QStringLiteral("RzLabel_Month"), s);
    monthEdit = named(new DatePicker(panel), QStringLiteral("RzDTE_Month"), s);
    monthEdit->setDisplayFormat(QStringLiteral("yyyy-MM"));
    // The field starts on today's date; month() trims that to the 1st of its month.
    monthEdit->setDate(QDate::currentDate());
    labelMonth->setBuddy(monthEdit);
    labelWork =
        named(new QLabel(QStringLiteral("사업장"), panel), QStringLiteral("RzLabel_WorkFilter"), s);
    workEdit = named(new QLineEdit(panel), QStringLiteral("RzEdit_Work"), s);
    workEdit->setPlaceholderText(QStringLiteral("코드 앞부분"));
    workEdit->setToolTip(QStringLiteral("사업장 코드가 이 글자로 시작하는 곳만 봅니다 (예: PC01)"));
    // The field is 1.5 times as wide as its placeholder text, plus 16 pixels.
    workEdit->setMaximumWidth(
        workEdit->fontMetrics().horizontalAdvance(QStringLiteral("코드 앞부분")) * 3 / 2 + 16);
    labelWork->setBuddy(workEdit);
    refreshButton = named(new QPushButton(QStringLiteral("조회"), panel),
                          QStringLiteral("RzBitBtn_Refresh"), s);
    pdfButton = named(new QPushButton(QStringLiteral("PDF로 저장"), panel),
                      QStringLiteral("RzBitBtn_SavePdf"), s);
    printButton =
        named(new QPushButton(QStringLiteral("인쇄"), panel), QStringLiteral("RzBitBtn_Print"), s);
    excelButton = named(new QPushButton(QStringLiteral("엑셀로 저장"), panel),
                        QStringLiteral("RzBitBtn_SaveExcel"), s);
    filters->addWidget(labelMonth);
    filters->addWidget(monthEdit);
    filters->addSpacing(10);
    filters->addWidget(labelWork);
    filters->addWidget(workEdit, 1);
    filters->addWidget(refreshButton);
    filters->addStretch(1);
    filters->addWidget(pdfButton);
    filters->addWidget(printButton);
    filters->addWidget(excelButton);

    summary = named(new QLabel(this), QStringLiteral("RzLabel_Summary"), s);
    summary->setContentsMargins(6, 3, 6, 3);
    summary->setTextFormat(Qt::PlainText);

    tabs = named(new QTabWidget(this), QStringLiteral("RzPageControl_Overview"), s);
    tabs->setDocumentMode(true);

    auto* calendarPage = named(new QWidget(tabs), QStringLiteral("TabSheet_Calendar"), s);
    auto* calendarLayout = new QVBoxLayout(calendarPage);
    calendarLayout->setContentsMargins(0, 0, 0, 0);
    calendarLayout->setSpacing(2);
    legend = named(new QLabel(legendHtml(), calendarPage), QStringLiteral("RzLabel_Legend"), s);
    legend->setTextFormat(Qt::RichText);
    legend->setContentsMargins(6, 3, 6, 1);
    calendarModel = new CalendarModel(this);
    calendarView = named(makeTable(calendarPage), QStringLiteral("TV_Calendar"), s);
    calendarView->setModel(calendarModel);
    // The workplaces stay in sight in the row header while the days scroll.
    calendarView->setColumnHidden(0, true);
    calendarView->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    calendarView->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    calendarView->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    calendarLayout->addWidget(legend);
    calendarLayout->addWidget(calendarView, 1);
    tabs->addTab(calendarPage, QStringLiteral("마감 달력"));

    totalsModel = new TotalsModel(this);
    totalsView = named(makeTable(tabs), QStringLiteral("TV_Totals"), s);
    totalsView->setModel(totalsModel);
    totalsView->verticalHeader()->hide();
    tabs->addTab(totalsView, QStringLiteral("합계"));

    // The chart is created without a parent; the QChartView built on the next line takes ownership
    // of it.
    m_chart = new QChart;
    chartView = named(new QChartView(m_chart, tabs), QStringLiteral("Chart_DailySales"), s);
    chartView->setRenderHint(QPainter::Antialiasing);
    tabs->addTab(chartView, QStringLiteral("일별 매출 차트"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(summary);
    layout->addWidget(tabs, 1);

    // Chains the tab order through the list in order: the filter fields, the buttons, the tab bar,
    // then the three tab pages.
    const QList<QWidget*> order = {monthEdit,   workEdit, refreshButton, pdfButton,  printButton,
                                   excelButton, tabs,     calendarView,  totalsView, chartView};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(refreshButton, &QPushButton::clicked, this, &OverviewPage::refreshRequested);
    connect(pdfButton, &QPushButton::clicked, this, &OverviewPage::savePdf);
    connect(printButton, &QPushButton::clicked, this, &OverviewPage::printReport);
    connect(excelButton, &QPushButton::clicked, this, &OverviewPage::saveExcel);
    connect(calendarView, &QTableView::doubleClicked, this, &OverviewPage::openDay);
    // Switching tabs lets the newly shown tab do any work that was put off while it was hidden.
    connect(tabs, &QTabWidget::currentChanged, this, &OverviewPage::bringCurrentTabUpToDate);
    // Both fields are registered with m_keyFields, which eventFilter asks through fieldOf, so
    // their key and focus events reach this page.
    calendarView->installEventFilter(this);
    m_keyFields.watch(monthEdit, this);
    m_keyFields.watch(workEdit, this);

    // Until the first read, the page shows an empty overview of the current month, so the summary
    // line shows zero counts rather than staying blank.
    MonthOverview empty;
    empty.month = month();
    empty.today = QDate::currentDate();
    setOverview(empty);
}

QDate OverviewPage::month() const
{
    // Any day of the chosen month becomes the 1st of that month.
    const QDate date = monthEdit->date();
    return QDate(date.year(), date.month(), 1);
}

void OverviewPage::setMonth(QDate month)
{
    monthEdit->setDate(month);
}

QString OverviewPage::workFilter() const
{
    // trimmed() removes only leading and trailing blanks, so an all-blank entry gives an empty
    // filter that matches every workplace.
    return workEdit->text().trimmed();
}

void OverviewPage::showFiltersOfOverview()
{
    // An invalid month leaves the month field as it is; the prefix is always put back, even when
    // it is empty.
    if (m_overview.month.isValid())
        setMonth(m_overview.month);
    workEdit->setText(m_overview.workFilter);
}

void OverviewPage::setOverview(const MonthOverview& overview)
{
    // The copy kept here is what the chart, the report and the export use later.
    m_overview = overview;
    calendarModel->setOverview(overview);
    totalsModel->setOverview(overview);
    sizeCalendar();
    // Both are marked stale first; bringCurrentTabUpToDate then redoes whichever one is on screen
    // right away.
    m_totalsStale = true;
    m_chartStale = true;
    bringCurrentTabUpToDate();

    const Totals& t = overview.total;
    // An overview without a valid month leaves the summary line empty.
    summary->setText(
        overview.month.isValid()
            ? QStringLiteral("%1년 %2월 %3 – 사업장 %4곳, 매출 %5원, 마감 %6일 · 누락 %7일 · "
                             "중복 %8일 · 불일치 %9일")
                  .arg(overview.month.year())
                  .arg(overview.month.month())
                  .arg(kindCaption(m_kind))
                  .arg(overview.workplaces.size())
                  .arg(amountText(t.sale))
                  .arg(t.closedDays)
                  .arg(t.missingDays)
                  .arg(t.overlappingDays)
                  .arg(t.inconsistentDays)
            : QString());
}

void OverviewPage::bringCurrentTabUpToDate()
{
    QWidget* shown = tabs->currentWidget();
    // Each flag is cleared before its work, so each tab is redone at most once per overview.
    if (shown == totalsView && m_totalsStale) {
        m_totalsStale = false;
        totalsView->resizeColumnsToContents();
    } else if (shown == chartView && m_chartStale) {
        m_chartStale = false;
        fillSalesChart(m_chart, m_overview, font());
    }
}

void OverviewPage::sizeCalendar()
{
    const QFontMetrics metrics = calendarView->fontMetrics();
    // A day column fits the wider of "31" and the mark "※", plus 10 pixels. A count column fits
    // the widest count caption plus 14 pixels, and every count column gets that one width.
    const int dayWidth = std::max(metrics.horizontalAdvance(QStringLiteral("31")),
                                  metrics.horizontalAdvance(QStringLiteral("※"))) +
                         10;
    int countWidth = 0;
    for (int c = 0; c < CalendarModel::CountColumns; ++c)
        countWidth =
            std::max(countWidth, metrics.horizontalAdvance(CalendarModel::countCaption(c)) + 14);
    QHeaderView* header = calendarView->horizontalHeader();
    for (int c = calendarModel->firstDayColumn(); c < calendarModel->columnCount(); ++c)
        header->resizeSection(c, c < calendarModel->firstCountColumn() ? dayWidth : countWidth);
}

bool OverviewPage::eventFilter(QObject* watched, QEvent* event)
{
    // The month-field check runs before any key test, so its focus and mouse events are seen too.
    // fieldOf can give monthEdit for events reported by objects other than the field itself.
    if (m_keyFields.fieldOf(watched) == monthEdit)
        watchMonthClick(watched, event);
    // Only Return and Enter are handled here; every other event goes on to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // Enter on the calendar opens the current cell and is consumed; openDay ignores cells that are
    // not days.
    if (watched == calendarView) {
        openDay(calendarView->currentIndex());
        return true;
    }
    // Enter in an object that is neither the calendar nor a watched field is left alone.
    if (!m_keyFields.fieldOf(watched))
        return QWidget::eventFilter(watched, event);
    // A month typed but not yet taken by the field counts as chosen.
    monthEdit->interpretText();
    emit refreshRequested();
    return true;
}

void OverviewPage::watchMonthClick(QObject* watched, QEvent* event)
{
    // A click that brings the focus selects the year as Tab does, so that a
    // whole month typed after it reads as typed; Qt would put the cursor where
    // the click fell and take "2027" into the month. A click into the field
    // that has the focus places the cursor as usual.
    switch (event->type()) {
    case QEvent::FocusIn:
        // The flag is set only when the focus came from the mouse; focus that arrives by Tab or by
        // code clears it.
        m_monthClicked = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        break;
    case QEvent::FocusOut:
        m_monthClicked = false;
        break;
    case QEvent::MouseButtonRelease:
        // Selects the year only for a release reported by an object other than monthEdit itself.
        // The flag is cleared on every release, so later clicks in the same focus place the cursor
        // normally.
        if (m_monthClicked && watched != monthEdit)
            monthEdit->setSelectedSection(QDateTimeEdit::YearSection);
        m_monthClicked = false;
        break;
    default:
        break;
    }
}

void OverviewPage::openDay(const QModelIndex& index)
{
    // Header, count and summary cells open nothing.
    if (!calendarModel->isDayCell(index))
        return;
    emit dayOpened(index.data(CalendarModel::WorkIdRole).toString(),
                   index.data(CalendarModel::DateRole).toDate());
}

QFileDialog* OverviewPage::saveDialog(QPointer<QFileDialog>& dialog, const char* name,
                                      const QString& suffix, const QString& filter)
{
    // The dialog is built once and kept. QPointer becomes null if the dialog is destroyed, and it
    // is then rebuilt.
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(QString::fromLatin1(name) + m_suffix);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(suffix);
        dialog->setNameFilter(filter);
        setFileDialogLook(dialog);
    }
    // The suggested name is set every time the dialog is asked for, because the month shown may
    // have changed since the last use.
    dialog->selectFile(suggestedFileName(suffix));
    return dialog;
}

QString OverviewPage::suggestedFileName(const QString& suffix) const
{
    // Built from the kind's caption, the month shown as yyyy-MM, and the file suffix.
    return QStringLiteral("매출마감현황_%1_%2.%3")
        .arg(kindCaption(m_kind), m_overview.month.toString(QStringLiteral("yyyy-MM")), suffix);
}

void OverviewPage::savePdf()
{
    QFileDialog* dialog = saveDialog(m_pdfDialog, "SaveDialog_Pdf", QStringLiteral("pdf"),
                                     QStringLiteral("PDF 문서 (*.pdf)"));
    // When the dialog is cancelled or no file is chosen, nothing is written.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    {
        // The busy scope ends before the offer to open the file, so the offer does not appear
        // while the page is busy.
        store::BusyScope busy;
        OverviewReport(m_overview, m_kind).writePdf(path);
    }
    offerToOpenFile(this, path);
}

void OverviewPage::printReport()
{
    QPrinter printer(QPrinter::HighResolution);
    // The report is built before the dialog so that its title can name the print job and setUpPage
    // can lay out the page the dialog shows.
    OverviewReport report(m_overview, m_kind);
    OverviewReport::setUpPage(&printer);
    printer.setDocName(report.title());
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog") + m_suffix);
    if (dialog.exec() != QDialog::Accepted)
        return;
    store::BusyScope busy;
    report.paint(&printer);
}

void OverviewPage::saveExcel()
{
    // An existing workbook gains the two sheets, as the sales lists' export
    // adds to one, so there is nothing to overwrite.
    QFileDialog* dialog = saveDialog(m_excelDialog, "SaveDialog_Excel", QStringLiteral("xls"),
                                     QStringLiteral("Excel 97-2003 통합 문서 (*.xls)"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    // If write raises base::Failure, the exception leaves here and the offer to open the file is
    // never made.
    OverviewExport::write(path, m_overview, m_kind);
    offerToOpenFile(this, path);
}

} // namespace overview

/*
 * Drives a real OverviewPage through Qt Test, shown at 900 by 500 and holding the fixture's
 * February, which init builds afresh for every test and cleanup destroys. Most tests read the
 * page's CalendarModel and TotalsModel through their roles, the stacked-bar chart, the object
 * names and the focus chain. Others feed keys and mouse clicks to its editors and views while
 * QSignalSpy counts refreshRequested and dayOpened. One test builds OverviewBoard instances on the
 * test database to see what a failed refresh leaves in the fields and the status label.
 * testdb::setUp must succeed once before any of this runs.
 */
#include "OverviewFixture.h"
#include "overview/CalendarModel.h"
#include "overview/OverviewBoard.h"
#include "overview/OverviewPage.h"
#include "overview/TotalsModel.h"
#include "store/Failure.h"
#include "support/OpenConnection.h"
#include "support/TestDb.h"
#include "widgets/DatePicker.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace overview;

// The overview page on real widgets: what its calendar, totals and chart
// show of a month, its names, and the keys and clicks it answers.
class TestOverviewPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<OverviewPage> m_page;

    // Reads the page's calendar model, so it is usable only between init and cleanup, while m_page
    // holds a page.
    CalendarModel* calendar() { return m_page->calendarModel; }

    // Maps a 1-based day of the month to its model column, counting from firstDayColumn. With the
    // name in column 0 and days from column 1, the 5th lands in column 1 + 5 - 1 = 5.
    QModelIndex dayCell(int row, int day)
    {
        // The row is passed through unchanged, so callers index workplaces from 0, and the count
        // row comes after the last workplace.
        return calendar()->index(row, calendar()->firstDayColumn() + day - 1);
    }

private slots:
    // Runs once for the whole class; a failure here skips every test, with the database's error
    // text as the message.
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_overview_page"), &error), qPrintable(error));
    }

    void init()
    {
        // Every test starts from a new PC-room page, so filters, focus, selection and spies carry
        // nothing over from the test before.
        m_page = std::make_unique<OverviewPage>(BusinessKind::PcRoom);
        m_page->resize(900, 500);
        m_page->show();
        // Waits for the window to be exposed, so that column widths, visual rects and click
        // positions are real before any test measures or clicks.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        // Set last, after the page is shown, so the model and the current tab are filled the same
        // way a running page fills them.
        m_page->setOverview(ovfixture::february());
    }

    // Destroying the page here keeps a failed test from leaving a window, a focus or a scroll
    // position for the next.
    void cleanup() { m_page.reset(); }

    // One case per calendar cell: the workplace row (1 is PC01, 2 the deleted PC99), the day, and
    // the expected mark, foreground colour and tooltip fragments.
    void marksOfTheDays_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QStringList>("tooltip"); // parts it holds; none: no tooltip
        // Compared exactly against the colour of the ForegroundRole brush; rows that expect no
        // colour give an invalid QColor instead.
        const QColor green(0x1b, 0x7a, 0x35), red(0xc6, 0x28, 0x28), orange(0xd0, 0x5a, 0x00),
            purple(0x7b, 0x1f, 0xa2);
        QTest::newRow("closed") << 1 << 1 << "○" << green
                                << QStringList{
                                       "PC01 강남 PC방 – 2026-02-01 (일)", "마감",
                                       "기록 1: 09:00–18:00",
                                       "매출 350,000 (카드 200,000, 현금 150,000, 쿠폰 5,000)",
                                       "지출 12,000 (내역 합계 12,000), 마감 338,000"};
        QTest::newRow("missing") << 1 << 2 << "×" << red
                                 << QStringList{"누락", "마감 기록이 없습니다."};
        QTest::newRow("overlapping") << 1 << 3 << "※" << orange
                                     << QStringList{"중복, 마감", "근무 시간이 겹치는",
                                                    "기록 1: 09:00–18:00", "기록 2: 17:00–23:30"};
        // Card and cash add up to 200,000 + 140,000 = 340,000, not the 350,000 of sales, and the
        // tooltip shows that sum in brackets.
        QTest::newRow("sales off")
            << 1 << 4 << "≠" << purple
            << QStringList{"불일치, 마감", "매출 350,000 (카드 200,000, 현금 140,000",
                           "불일치: 매출 ≠ 카드 + 현금 (340,000)"};
        // This day is both overlapping and off in its closing; the inconsistency mark wins, while
        // the tooltip lists all three states.
        QTest::newRow("closing off beats overlapping")
            << 1 << 5 << "≠" << purple
            << QStringList{"불일치, 중복, 마감", "기록 2: 19:00–24:00",
                           "불일치: 마감 ≠ 매출 - 지출 (96,000)"};
        QTest::newRow("expenses off their lines")
            << 1 << 6 << "≠" << purple
            << QStringList{"지출 7,000 (내역 합계 6,000)", "불일치: 지출 ≠ 내역 합계"};
        // Days from the 20th on carry no mark, colour or tooltip, and, as the counts below show,
        // are not counted as missing either.
        QTest::newRow("today, nothing yet") << 1 << 20 << "" << QColor() << QStringList{};
        QTest::newRow("last day, to come") << 1 << 28 << "" << QColor() << QStringList{};
        // The deleted workplace keeps its marks, and its tooltip heading uses the deleted label in
        // place of a name.
        QTest::newRow("gone workplace closed")
            << 2 << 10 << "○" << green << QStringList{"PC99 (삭제됨) – 2026-02-10 (화)"};
        QTest::newRow("gone workplace missing") << 2 << 19 << "×" << red << QStringList{"누락"};
    }

    // Checks one case of the table above, reading every role of the cell from the model rather
    // than from the painted view.
    void marksOfTheDays()
    {
        QFETCH(int, row);
        QFETCH(int, day);
        QFETCH(QString, mark);
        QFETCH(QColor, colour);
        QFETCH(QStringList, tooltip);
        const QModelIndex cell = dayCell(row, day);
        QCOMPARE(cell.data().toString(), mark);
        // DateRole ties the column to its date, so a shifted column mapping fails here even where
        // the mark happens to match.
        QCOMPARE(cell.data(CalendarModel::DateRole).toDate(), QDate(2026, 2, day));
        const QVariant fg = cell.data(Qt::ForegroundRole);
        // An unset ForegroundRole gives an invalid QVariant, which is turned into an invalid
        // QColor to compare against the rows that expect none.
        QCOMPARE(fg.isValid() ? fg.value<QBrush>().color() : QColor(), colour);
        const QString tip = cell.data(Qt::ToolTipRole).toString();
        // An empty list demands that there be no tooltip at all; otherwise each part need only
        // appear somewhere in the text, in any order.
        QCOMPARE(tip.isEmpty(), tooltip.isEmpty());
        for (const QString& part : tooltip)
            QVERIFY2(tip.contains(part), qPrintable(tip));
        // Not one of the checked days disagrees on a day it does not flag.
        if (!(cell.data(CalendarModel::StateRole).toUInt() & Inconsistent))
            QVERIFY(!tip.contains(QStringLiteral("불일치:")));
    }

    // The 21st is a Saturday still to come and is shaded, while the Monday after it gets no
    // background at all.
    void weekendsAreShadedAndMarksKeepTheirTint()
    {
        const QVariant saturday = dayCell(1, 21).data(Qt::BackgroundRole); // 2026-02-21, to come
        const QVariant monday = dayCell(1, 23).data(Qt::BackgroundRole);
        QVERIFY(saturday.isValid());
        QVERIFY(!monday.isValid());
        // The 1st is a Sunday with a mark, and its tint must differ from the plain weekend shade.
        QVERIFY(dayCell(1, 1).data(Qt::BackgroundRole).value<QBrush>().color() !=
                saturday.value<QBrush>().color());
        // Day headers carry the day number and the weekday on two lines.
        QCOMPARE(calendar()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("1\n일"));
    }

    void workplacesAndCounts()
    {
        // Three workplaces plus the count row; the columns are the name, 28 days and the four
        // count columns.
        QCOMPARE(calendar()->rowCount(), 4);
        QCOMPARE(calendar()->columnCount(), 1 + 28 + 4);
        QCOMPARE(calendar()->index(0, 0).data().toString(), QStringLiteral("MA01 마트 본점"));
        // The deleted workplace shows its label in both the cell and the vertical header, while
        // WorkIdRole keeps the bare id that opening a day uses.
        QCOMPARE(calendar()->index(2, 0).data().toString(), QStringLiteral("PC99 (삭제됨)"));
        QCOMPARE(calendar()->headerData(2, Qt::Vertical).toString(),
                 QStringLiteral("PC99 (삭제됨)"));
        QCOMPARE(calendar()->index(2, 0).data(CalendarModel::WorkIdRole).toString(),
                 QStringLiteral("PC99"));
        // PC01: 18 closed days (1, 3-19), 1 missing, 2 overlapping, 3 inconsistent.
        const int first = calendar()->firstCountColumn();
        QCOMPARE(calendar()->headerData(first, Qt::Horizontal).toString(), QStringLiteral("마감"));
        QCOMPARE(calendar()->headerData(first + 3, Qt::Horizontal).toString(),
                 QStringLiteral("불일치"));
        // The count columns run closed, missing, overlapping, inconsistent. For PC99, 1 closed day
        // (the 10th) and 18 missing ones give days 1 to 19.
        const QList<int> pc01 = {18, 1, 2, 3};
        const QList<int> gone = {1, 18, 0, 0};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(calendar()->index(1, first + c).data(CalendarModel::CountRole).toInt(),
                     pc01[c]);
            QCOMPARE(calendar()->index(2, first + c).data(CalendarModel::CountRole).toInt(),
                     gone[c]);
        }
        // A zero count is shown as an empty cell, while CountRole still gives 0.
        QCOMPARE(calendar()->index(2, first + 2).data().toString(), QString());
        // The count row: workplaces closed per day, and the month's sums.
        const int counts = calendar()->countRow();
        QCOMPARE(calendar()->index(counts, 0).data().toString(), QStringLiteral("일별 마감 수"));
        // On the 1st, MA01 and PC01 closed and PC99 is missing, giving 2; on the 10th all three
        // closed, giving 3; on the 28th none have closed yet, giving 0.
        QCOMPARE(calendar()->index(counts, 1).data().toString(), QStringLiteral("2"));  // 1st
        QCOMPARE(calendar()->index(counts, 10).data().toString(), QStringLiteral("3")); // 10th
        QCOMPARE(calendar()->index(counts, 28).data().toString(), QStringLiteral("0")); // 28th
        QVERIFY(calendar()
                    ->index(counts, 2)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("2월 2일: 마감 1, 누락 2, 중복 0, 불일치 0")));
        // The count row sums each count column over the workplaces: missing is 1 (PC01) + 18
        // (PC99), and closed is 19 + 18 + 1 = 38.
        QCOMPARE(calendar()->index(counts, first + 1).data(CalendarModel::CountRole).toInt(),
                 1 + 18);
        QCOMPARE(calendar()->index(counts, first).data(CalendarModel::CountRole).toInt(),
                 19 + 18 + 1);
    }

    // One case for each possible month length, with a leap February among them.
    void monthLengths_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::newRow("28") << QDate(2026, 2, 1);
        QTest::newRow("29") << QDate(2028, 2, 1);
        QTest::newRow("30") << QDate(2026, 11, 1);
        QTest::newRow("31") << QDate(2026, 12, 1);
    }

    void monthLengths()
    {
        QFETCH(QDate, month);
        const int days = month.daysInMonth();
        // Three workplaces closed on every day, so rows 0 to 2 are workplaces and row 3 is the
        // count row.
        MonthOverview o = ovfixture::fullMonth(month.year(), month.month(), 3);
        m_page->setOverview(o);
        QCOMPARE(calendar()->columnCount(), 1 + days + 4);
        // dayOfColumn(days) is the last day; the column after it is the first count column and has
        // no date.
        QCOMPARE(calendar()->dayOfColumn(days), month.addDays(days - 1));
        QVERIFY(!calendar()->dayOfColumn(days + 1).isValid());
        QCOMPARE(dayCell(2, days).data().toString(), QStringLiteral("○"));
        // On the last day the count row shows all three workplaces closed, and workplace 0's
        // closed count equals the length of the month.
        QCOMPARE(calendar()->index(3, days).data().toString(), QStringLiteral("3"));
        QCOMPARE(calendar()->index(0, days + 1).data(CalendarModel::CountRole).toInt(), days);
        // A month with no workplaces at all, and nothing at all, show no more
        // than the count row.
        MonthOverview empty;
        empty.month = month;
        m_page->setOverview(empty);
        QCOMPARE(calendar()->rowCount(), 1);
        QCOMPARE(calendar()->index(0, days).data().toString(), QStringLiteral("0"));
        QCOMPARE(m_page->totalsModel->rowCount(), 1);
        // A default MonthOverview, with no month set, leaves no day columns at all: just the name
        // column and the four counts, and a sum of 0.
        m_page->setOverview(MonthOverview());
        QCOMPARE(calendar()->columnCount(), 1 + 4);
        QCOMPARE(m_page->totalsModel->index(0, TotalsModel::SaleColumn).data().toString(),
                 QStringLiteral("0"));
        // Forces a paint of the page in this empty state.
        m_page->grab();
    }

    void totals()
    {
        TotalsModel* totals = m_page->totalsModel;
        QCOMPARE(totals->rowCount(), 4);
        QCOMPARE(totals->headerData(TotalsModel::SaleColumn, Qt::Horizontal).toString(),
                 QStringLiteral("매출금액"));
        QCOMPARE(totals->headerData(TotalsModel::InconsistentColumn, Qt::Horizontal).toString(),
                 QStringLiteral("불일치일"));
        // A fresh copy of the fixture; rows 0 to 2 compare with the workplaces' totals and row 3
        // with the month's total.
        const MonthOverview o = ovfixture::february();
        for (int row = 0; row < 4; ++row) {
            const Totals& t = row < 3 ? o.workplaces[row].totals : o.total;
            // ValueRole gives the raw number, while the display role gives the grouped text
            // checked further down.
            QCOMPARE(totals->index(row, TotalsModel::SaleColumn).data(TotalsModel::ValueRole),
                     QVariant(t.sale));
            QCOMPARE(totals->index(row, TotalsModel::ClosingColumn).data(TotalsModel::ValueRole),
                     QVariant(t.closing));
            QCOMPARE(totals->index(row, TotalsModel::MissingColumn).data().toInt(), t.missingDays);
        }
        QCOMPARE(totals->index(3, 0).data().toString(), QStringLiteral("합계"));
        QCOMPARE(totals->index(2, 0).data().toString(), QStringLiteral("PC99 (삭제됨)"));
        // MA01: 19 days of 100,000 + d * 1,000 card and 50,000 cash.
        QCOMPARE(totals->index(0, TotalsModel::SaleColumn).data().toString(),
                 QStringLiteral("3,021,000"));
        // MA01's sale of 3,021,000 is this card sum plus 19 × 50,000 = 950,000 of cash.
        QCOMPARE(totals->index(0, TotalsModel::CardColumn).data().toString(),
                 QStringLiteral("2,071,000"));
        // The expected text inserts a comma before each complete group of three digits counted
        // from the right, so 3021000 becomes 3,021,000.
        QCOMPARE(totals->index(3, TotalsModel::SaleColumn).data().toString(),
                 QString::number(o.total.sale)
                     .replace(QRegularExpression("(\\d)(?=(\\d{3})+$)"), "\\1,"));
    }

    // Sized for the month shown when the tab comes up, and at once for a
    // month set while it is up.
    void totalsColumnsFitTheirFigures()
    {
        // True when the sale column is at least as wide as every row's text in the view's font;
        // the other columns are not measured.
        const auto fits = [this] {
            const QFontMetrics metrics(m_page->totalsView->font());
            TotalsModel* totals = m_page->totalsModel;
            for (int row = 0; row < totals->rowCount(); ++row) {
                const QString text = totals->index(row, TotalsModel::SaleColumn).data().toString();
                if (m_page->totalsView->columnWidth(TotalsModel::SaleColumn) <
                    metrics.horizontalAdvance(text))
                    return false;
            }
            return true;
        };
        // Switching to the totals tab sizes the columns for the month already shown.
        m_page->tabs->setCurrentWidget(m_page->totalsView);
        QVERIFY(fits());
        MonthOverview large = ovfixture::february();
        // A 19-digit total, 25 characters once grouped, set while the tab is up, must widen the
        // column at once with no tab switch.
        large.total.sale = Q_INT64_C(1234567890123456789);
        m_page->setOverview(large);
        QVERIFY(fits());
    }

    void chartStacksCardCashCoupon()
    {
        // Filled for the month shown when its tab comes up.
        QVERIFY(m_page->chartView->chart()->series().isEmpty());
        m_page->tabs->setCurrentWidget(m_page->chartView);
        auto* series =
            qobject_cast<QStackedBarSeries*>(m_page->chartView->chart()->series().value(0));
        QVERIFY(series);
        // One bar set each for card, cash and coupon, in that order, with one bar per day of the
        // month.
        QCOMPARE(series->count(), 3);
        const QList<QBarSet*> sets = series->barSets();
        QCOMPARE(sets[0]->label(), QStringLiteral("카드"));
        QCOMPARE(sets[1]->label(), QStringLiteral("현금"));
        QCOMPARE(sets[2]->label(), QStringLiteral("쿠폰"));
        const MonthOverview o = ovfixture::february();
        for (QBarSet* set : sets)
            QCOMPARE(set->count(), 28);
        for (int d = 0; d < 28; ++d) {
            // Each bar is the sum over all workplaces for that day, read from the overview's
            // dayTotals.
            QCOMPARE(sets[0]->at(d), qreal(o.dayTotals[d].card));
            QCOMPARE(sets[1]->at(d), qreal(o.dayTotals[d].cash));
            QCOMPARE(sets[2]->at(d), qreal(o.dayTotals[d].coupon));
        }
        QCOMPARE(sets[0]->at(0), qreal(100000 + 200000 + 0)); // MA01, PC01; PC99 missing
        // The horizontal axis is a category axis with one label per day, numbered from 1.
        auto* days = qobject_cast<QBarCategoryAxis*>(
            m_page->chartView->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(days);
        QCOMPARE(days->count(), 28);
        QCOMPARE(days->at(27), QStringLiteral("28"));
        // Refilled, not added to.
        m_page->setOverview(ovfixture::fullMonth(2026, 12, 2));
        QCOMPARE(m_page->chartView->chart()->series().size(), 1);
        QCOMPARE(m_page->chartView->chart()->axes().size(), 2);
    }

    // The six business kinds and the suffix that each one's object names must end with.
    void namesOfTheSixPages_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("all") << int(BusinessKind::All) << "_Total";
        QTest::newRow("pc room") << int(BusinessKind::PcRoom) << "_PCroom";
        QTest::newRow("multiroom") << int(BusinessKind::Multiroom) << "_Multiroom";
        QTest::newRow("coffee shop") << int(BusinessKind::CoffeeShop) << "_CoffeeShop";
        QTest::newRow("mart") << int(BusinessKind::Mart) << "_Market";
        QTest::newRow("rental") << int(BusinessKind::RentPc) << "_RentPC";
    }

    void namesOfTheSixPages()
    {
        QFETCH(int, kind);
        QFETCH(QString, suffix);
        // A separate page per kind, never shown, since naming does not depend on the window.
        OverviewPage page{BusinessKind(kind)};
        QCOMPARE(page.objectName(), QStringLiteral("OverviewPage") + suffix);
        // Each base name must be the control's object name plus the suffix, and findChild with
        // that name must find exactly that control.
        const QList<QPair<QString, QObject*>> controls = {
            {"RzPanel_Overview", page.panel},         {"RzLabel_Month", page.labelMonth},
            {"RzDTE_Month", page.monthEdit},          {"RzLabel_WorkFilter", page.labelWork},
            {"RzEdit_Work", page.workEdit},           {"RzBitBtn_Refresh", page.refreshButton},
            {"RzBitBtn_SavePdf", page.pdfButton},     {"RzBitBtn_Print", page.printButton},
            {"RzBitBtn_SaveExcel", page.excelButton}, {"RzLabel_Summary", page.summary},
            {"RzPageControl_Overview", page.tabs},    {"RzLabel_Legend", page.legend},
            {"TV_Calendar", page.calendarView},       {"TV_Totals", page.totalsView},
            {"Chart_DailySales", page.chartView}};
        for (const auto& [name, control] : controls) {
            QCOMPARE(control->objectName(), name + suffix);
            QCOMPARE(page.findChild<QObject*>(name + suffix), control);
        }
        // Every named control of the page carries the suffix.
        for (const QObject* child : page.findChildren<QObject*>()) {
            const QString name = child->objectName();
            if (name.startsWith(QLatin1String("Rz")) || name.startsWith(QLatin1String("TV_")) ||
                name.startsWith(QLatin1String("TabSheet_")))
                QVERIFY2(name.endsWith(suffix), qPrintable(name));
        }
        QCOMPARE(page.labelMonth->text(), QStringLiteral("기준월"));
        QCOMPARE(page.refreshButton->text(), QStringLiteral("조회"));
        QCOMPARE(page.pdfButton->text(), QStringLiteral("PDF로 저장"));
        QCOMPARE(page.printButton->text(), QStringLiteral("인쇄"));
        QCOMPARE(page.excelButton->text(), QStringLiteral("엑셀로 저장"));
        // A new page starts on the first day of the current month.
        QCOMPARE(page.month(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
    }

    void filtersAndRefresh_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("enter in the workplace") << "work";
        QTest::newRow("return in the month") << "month";
    }

    // Types a filter padded with spaces and a month, then triggers the refresh in the way the row
    // names. It expects one refreshRequested, a trimmed filter and the typed month.
    void filtersAndRefresh()
    {
        QFETCH(QString, how);
        QSignalSpy refresh(m_page.get(), &OverviewPage::refreshRequested);
        m_page->workEdit->setFocus();
        QTest::keyClicks(m_page->workEdit, QStringLiteral(" PC0 "));
        m_page->monthEdit->setFocus();
        // Selecting the year section first makes the typed "2025-11" fill the year and then the
        // month.
        m_page->monthEdit->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(m_page->monthEdit, QStringLiteral("2025-11"));
        if (how == u"button")
            QTest::mouseClick(m_page->refreshButton, Qt::LeftButton);
        else if (how == u"work")
            QTest::keyClick(m_page->workEdit, Qt::Key_Enter);
        else
            QTest::keyClick(m_page->monthEdit->findChild<QLineEdit*>(), Qt::Key_Return);
        QCOMPARE(refresh.size(), 1);
        QCOMPARE(m_page->workFilter(), QStringLiteral("PC0"));
        QCOMPARE(m_page->month(), QDate(2025, 11, 1));
    }

    void tabOrder()
    {
        QList<QWidget*> seen;
        QWidget* w = m_page->monthEdit;
        // Walks the focus chain from the month edit and keeps the first seven widgets that Tab
        // would stop on. Widgets without Tab focus, with a focus proxy, or hidden are skipped.
        for (int i = 0; i < 7; ++i) {
            seen << w;
            do
                w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || !w->isVisible());
        }
        const QList<QWidget*> expected = {m_page->monthEdit,     m_page->workEdit,
                                          m_page->refreshButton, m_page->pdfButton,
                                          m_page->printButton,   m_page->excelButton};
        QCOMPARE(seen.mid(0, 6), expected);
        // Past the buttons, either the tab bar or the calendar view is accepted as the next stop.
        QVERIFY(seen[6] == m_page->tabs->tabBar() || seen[6] == m_page->calendarView);
    }

    // These are model columns: 1 to 28 are days, 29 and 32 the first and last count columns, and
    // row 3 the count row.
    void openingADay_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("work"); // empty: nothing opens
        QTest::addColumn<QDate>("day");
        QTest::newRow("first day") << 1 << 1 << "PC01" << QDate(2026, 2, 1);
        QTest::newRow("last day") << 2 << 28 << "PC99" << QDate(2026, 2, 28);
        QTest::newRow("count column") << 1 << 29 << "" << QDate();
        QTest::newRow("last count column") << 0 << 32 << "" << QDate();
        QTest::newRow("count row") << 3 << 5 << "" << QDate();
    }

    void openingADay()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, work);
        QFETCH(QDate, day);
        QTableView* view = m_page->calendarView;
        QSignalSpy opened(m_page.get(), &OverviewPage::dayOpened);
        const QModelIndex index = calendar()->index(row, column);
        // Scrolls first so the cell's centre lies inside the viewport; the check below fails
        // rather than clicking on some other cell.
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QVERIFY(view->viewport()->rect().contains(at));
        // A single click followed by a double-click: for a day cell exactly one dayOpened must
        // follow, so the single click opens nothing.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), work.isEmpty() ? 0 : 1);
        if (!work.isEmpty()) {
            // The signal carries the workplace id and the date of the cell.
            QCOMPARE(opened[0][0].toString(), work);
            QCOMPARE(opened[0][1].toDate(), day);
        }
        // Enter on the current cell opens it as well.
        view->setFocus();
        // Return on the current cell opens it again, bringing day cells to two signals and leaving
        // every other cell at none.
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(opened.size(), work.isEmpty() ? 0 : 2);
    }

    void workplaceHeadingOpensNothing()
    {
        QSignalSpy opened(m_page.get(), &OverviewPage::dayOpened);
        QHeaderView* rows = m_page->calendarView->verticalHeader();
        QVERIFY(rows->isVisible());
        // A point a few pixels into section 1, the PC01 row of the vertical header.
        const QPoint at(rows->width() / 2, rows->sectionViewportPosition(1) + 3);
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(opened.size(), 0);
        // The name column is hidden in the view, since the vertical header shows the names.
        QVERIFY(m_page->calendarView->isColumnHidden(0));
    }

    // The records without a workplace are one row of their own, and times
    // show their seconds where they have any.
    void recordsWithoutAWorkplace()
    {
        m_page->setOverview(ovfixture::februaryWithoutWorkplace());
        // The row of records without a workplace comes first, with an empty WorkIdRole, which
        // pushes PC99 down to row 3.
        QCOMPARE(calendar()->index(0, 0).data().toString(), QStringLiteral("(사업장 없음)"));
        QCOMPARE(calendar()->index(0, 0).data(CalendarModel::WorkIdRole).toString(), QString());
        QCOMPARE(calendar()->index(3, 0).data().toString(), QStringLiteral("PC99 (삭제됨)"));
        QCOMPARE(m_page->totalsModel->index(0, 0).data().toString(),
                 QStringLiteral("(사업장 없음)"));
        const QString tip = dayCell(0, 10).data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.startsWith(QStringLiteral("(사업장 없음) – 2026-02-10 (화)")),
                 qPrintable(tip));
        // A start on a whole minute is shown without seconds, while the end times show theirs.
        QVERIFY2(tip.contains(QStringLiteral("기록 1: 10:00–10:00:30")), qPrintable(tip));
        QVERIFY2(tip.contains(QStringLiteral("기록 2: 11:00–12:00:05")), qPrintable(tip));
        QCOMPARE(dayCell(0, 10).data().toString(), QStringLiteral("○"));
        QSignalSpy opened(m_page.get(), &OverviewPage::dayOpened);
        m_page->calendarView->setFocus();
        m_page->calendarView->setCurrentIndex(dayCell(0, 10));
        QTest::keyClick(m_page->calendarView, Qt::Key_Return);
        // Opening such a day sends an empty workplace id.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QString());
    }

    // A click that brings the focus into the month field selects its year,
    // as Tab does, so that a whole month typed after it reads as typed;
    // wherever the click falls.
    void clickedMonthTakesAWholeMonth_data()
    {
        // The click's horizontal position as a fraction of the line edit's width.
        QTest::addColumn<qreal>("where"); // across the field's text, 0 to 1
        QTest::newRow("on the year") << 0.15;
        QTest::newRow("on the month") << 0.8;
        QTest::newRow("after the text") << 0.97;
    }

    void clickedMonthTakesAWholeMonth()
    {
        QFETCH(qreal, where);
        // Starts from a known month with the focus elsewhere, so that the click is what brings the
        // focus in.
        m_page->setMonth(QDate(2026, 2, 1));
        m_page->workEdit->setFocus();
        QLineEdit* line = m_page->monthEdit->findChild<QLineEdit*>();
        // QTRY waits, since the focus change arrives through the event loop.
        QTRY_VERIFY(m_page->workEdit->hasFocus());
        const QPoint at(int(line->width() * where), line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, {}, at);
        QTRY_VERIFY(m_page->monthEdit->hasFocus());
        // Keys go where the application sends them: to the focus widget.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2027-03"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_page->month(), QDate(2027, 3, 1));
        // A click into the field that has the focus places the cursor: the
        // month typed there replaces the month only.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(int(line->width() * 0.8), at.y()));
        m_page->monthEdit->setSelectedSection(QDateTimeEdit::MonthSection);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("05"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_page->month(), QDate(2027, 5, 1));
    }

    // After a failed refresh the fields say what is shown, not what was
    // asked; the status pane keeps the greeting, and the board takes back
    // only its own message.
    void failedRefreshPutsTheFieldsBack_data()
    {
        // The kind of failure, and the status text expected after it.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("status"); // after the failure
        QTest::newRow("server gone") << "gone"
                                     << "Error of DB Connection.";
        QTest::newRow("statement error") << "statement"
                                         << "홍길동님 로그인!";
    }

    void failedRefreshPutsTheFieldsBack()
    {
        QFETCH(QString, fault);
        QFETCH(QString, status);
        // Resets the tables to two workplaces and one PC01 record in the first month, so a PC
        // filter on that month finds exactly one record.
        testdb::exec(QStringLiteral(
            "DELETE FROM spend; DELETE FROM sales; DELETE FROM work;"
            "INSERT INTO work VALUES ('PC01', '강남 PC방'), ('MU01', '홍대 멀티방');"
            "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, SALE_AMT, CARD_AMT,"
            " CLOSING_AMT) VALUES ('PC01', '2014-01-02', '09:00', '18:00', 5, 5, 5);"));
        OpenConnection open;
        open.status.setText(QStringLiteral("홍길동님 로그인!"));
        QWidget* w = &open.window;
        // The same window is given six times, and the test works with the board's first page.
        OverviewBoard board(&open.connection, &open.query, &open.status, {w, w, w, w, w, w});
        OverviewPage* page = board.pages()[0];
        page->setMonth(QDate(2014, 1, 1));
        page->workEdit->setText(QStringLiteral("PC"));
        // A successful refresh: one record found, and the status keeps the greeting set above.
        board.refresh(page);
        QCOMPARE(page->overview().total.records, 1);
        QCOMPARE(open.status.text(), QStringLiteral("홍길동님 로그인!"));

        // Asks for another month and filter; the failure must bring both back to what is shown.
        page->setMonth(QDate(2027, 2, 1));
        page->workEdit->setText(QStringLiteral("MU"));
        if (fault == u"gone") {
            // While the server is away, a second board on a fresh connection is seeded with the
            // overview shown, so the refresh fails against the server.
            testdb::ServerAway away;
            store::Connection lost;
            lost.configureFromSettings();
            store::Query query(&lost);
            OverviewBoard gone(&lost, &query, &open.status, {w, w, w, w, w, w});
            OverviewPage* other = gone.pages()[0];
            other->setOverview(page->overview());
            other->setMonth(QDate(2027, 2, 1));
            other->workEdit->setText(QStringLiteral("MU"));
            gone.refresh(other);
            // The fields go back to the month and filter of the overview still shown, and the
            // status shows the connection error.
            QCOMPARE(other->month(), QDate(2014, 1, 1));
            QCOMPARE(other->workFilter(), QStringLiteral("PC"));
            QCOMPARE(open.status.text(), status);
            // Its own message goes once a refresh succeeds; others stay.
            testdb::redirectProgram();
            lost.configureFromSettings();
            gone.refresh(other);
            QCOMPARE(open.status.text(), QString());
            QCOMPARE(other->overview().total.records, 1);
            return;
        }
        // Renaming the table makes the statement fail, and refresh throws store::Failure; the
        // table is renamed back right after, before the checks.
        testdb::exec(QStringLiteral("RENAME TABLE work TO work_away"));
        QVERIFY_THROWS_EXCEPTION(store::Failure, board.refresh(page));
        testdb::exec(QStringLiteral("RENAME TABLE work_away TO work"));
        QCOMPARE(page->month(), QDate(2014, 1, 1));
        QCOMPARE(page->workFilter(), QStringLiteral("PC"));
        QCOMPARE(page->overview().total.records, 1);
        // The status keeps the greeting here: only a lost connection replaces it.
        QCOMPARE(open.status.text(), status);
    }

    // A month of 300 workplaces fills, scrolls to its end and paints; its
    // time is measured in bench/, not here.
    void largeMonthFillsAndPaints()
    {
        // Three hundred workplaces plus the count row make 301 rows.
        const MonthOverview o = ovfixture::fullMonth(2026, 12, 300);
        m_page->setOverview(o);
        // Scrolls to the bottom so that the grab paints the last rows.
        m_page->calendarView->verticalScrollBar()->setValue(
            m_page->calendarView->verticalScrollBar()->maximum());
        QVERIFY(!m_page->grab().isNull());
        QCOMPARE(calendar()->rowCount(), 301);
    }
};

QTEST_MAIN(TestOverviewPage)
#include "tst_overview_page.moc"

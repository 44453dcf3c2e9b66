/*
 * Writes the overview report to PDFs in a temporary folder and reads them back through QProcess
 * with the pdftotext, pdfinfo and pdffonts tools. The PDFs come from writePdf or from painting on
 * a PDF-mode QPrinter. checkFebruary holds the checks of the fixture's February shared by both
 * ways of writing. Other tests cover records without a workplace, a 300-workplace month over many
 * pages, the largest figures, empty months, an unwritable path, and the PDF button's dialogs on a
 * shown OverviewPage.
 */
#include "OverviewFixture.h"
#include "base/Failure.h"
#include "overview/OverviewPage.h"
#include "overview/OverviewReport.h"
#include "overview/TotalsModel.h"
#include "support/ModalAnswer.h"

#include <QFileDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace overview;

// The month's report read back from the PDF by poppler: the Korean text must
// be text, the figures those of the totals, and a large month paginated.
class TestOverviewReport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Runs pdftotext with -layout, which keeps the columns' horizontal order, and "-" to write to
    // standard output. On a timeout or a non-zero exit it returns an empty string, which fails the
    // checks of the caller.
    static QString pdfText(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Reads the number from pdfinfo's "Pages:" line; if the line is not there, it gives 0.
    static int pdfPages(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        p.waitForFinished(60000);
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }

    // Returns pdffonts' table as it is printed, for the font checks.
    static QString pdfFonts(const QString& path)
    {
        QProcess p;
        p.start(QStringLiteral("pdffonts"), {path});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Checks the text of the fixture's February as the report prints it: the title, headings,
    // marks, page number and grouped totals.
    static void checkFebruary(const QString& text)
    {
        QVERIFY2(text.contains(QStringLiteral("2026년 2월 매출 마감 현황 - PC방")),
                 qPrintable(text));
        for (const char* heading :
             {"마감 달력", "사업장별 합계", "일별 마감 수", "매출금액", "지출금액", "마감금액",
              "불일치일", "PC01 강남 PC방", "PC99 (삭제됨)", "합계", "일별 매출"})
            QVERIFY2(text.contains(QString::fromUtf8(heading)), heading);
        // pdftotext keeps or drops the narrow spaces of the page number.
        QVERIFY(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("1/2쪽")));
        // The marks, the legend, and the figures of the totals.
        for (const char* mark : {"○", "×", "※", "≠"})
            QVERIFY2(text.contains(QString::fromUtf8(mark)), mark);
        const MonthOverview o = ovfixture::february();
        // The English locale groups thousands with commas, matching the figures the report prints.
        const QLocale grouped(QLocale::English);
        // The page's row: its sales, card and cash side by side.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("합계\\s+%1\\s+%2\\s+%3")
                                                     .arg(grouped.toString(o.total.sale),
                                                          grouped.toString(o.total.card),
                                                          grouped.toString(o.total.cash)))));
        for (qint64 amount : {o.total.sale, o.total.card, o.total.cash, o.total.closing,
                              o.workplaces[1].totals.sale})
            QVERIFY2(text.contains(grouped.toString(amount)), qPrintable(QString::number(amount)));
    }

private slots:
    void pdfHoldsTheMonth()
    {
        const QString path = m_dir.filePath(QStringLiteral("february.pdf"));
        OverviewReport(ovfixture::february(), BusinessKind::PcRoom).writePdf(path);
        checkFebruary(pdfText(path));
        // The fixture's February takes exactly two pages.
        QCOMPARE(pdfPages(path), 2);
        // Every font embedded, the Korean one a Nanum font.
        const QString fonts = pdfFonts(path);
        QVERIFY2(fonts.contains(QStringLiteral("Nanum")), qPrintable(fonts));
        // Captures the embedded column of each TrueType line in the font table; every match must
        // read yes, and at least one line must match.
        const QRegularExpression embedded(QStringLiteral("TrueType\\s+\\S+\\s+(yes|no)\\s"));
        int checked = 0;
        for (const QString& line : fonts.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = embedded.match(line);
            if (!m.hasMatch())
                continue;
            QCOMPARE(m.captured(1), QStringLiteral("yes"));
            ++checked;
        }
        QVERIFY2(checked > 0, qPrintable(fonts));
    }

    void recordsWithoutAWorkplace()
    {
        const QString path = m_dir.filePath(QStringLiteral("nowhere.pdf"));
        OverviewReport(ovfixture::februaryWithoutWorkplace(), BusinessKind::All).writePdf(path);
        const QString text = pdfText(path);
        // In the calendar and in the totals, beside the gone workplace.
        QCOMPARE(text.count(QStringLiteral("(사업장 없음)")), 2);
        QCOMPARE(text.count(QStringLiteral("PC99 (삭제됨)")), 2);
        // The no-workplace row of the totals starts with a sale of 1,000.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\(사업장 없음\\)\\s+1,000\\s"))));
    }

    void printerGetsTheSamePages()
    {
        const QString path = m_dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // setUpPage turns the printer to landscape, and painting on it must give the same text as
        // writePdf.
        OverviewReport::setUpPage(&printer);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        OverviewReport(ovfixture::february(), BusinessKind::PcRoom).paint(&printer);
        checkFebruary(pdfText(path));
    }

    void largeMonthRunsOnOverPages()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.pdf"));
        const MonthOverview o = ovfixture::fullMonth(2026, 12, 300);
        // Its time is measured in bench/, not here.
        OverviewReport(o, BusinessKind::All).writePdf(path);
        const QString text = pdfText(path);
        const int pages = pdfPages(path);
        // Three hundred workplaces run to more than ten pages.
        QVERIFY(pages > 10);
        // Every workplace once in the calendar and once in the totals, the
        // headings repeated on each page they run on.
        for (const QString& id :
             {QStringLiteral("PC001 "), QStringLiteral("PC150 "), QStringLiteral("PC300 ")})
            QCOMPARE(text.count(id), 2);
        QVERIFY(text.count(QStringLiteral("마감 달력 (계속)")) >= 5);
        QVERIFY(text.count(QStringLiteral("사업장별 합계 (계속)")) >= 5);
        // The last page is numbered "N/N" with N the total page count.
        QVERIFY(
            QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("%1/%1쪽").arg(pages)));
        QVERIFY(text.contains(QLocale(QLocale::English).toString(o.total.sale)));
    }

    // The largest sums a month can hold, in the totals of the printed and the
    // saved report: every figure whole, none cut at the column's edge.
    void largestFiguresAreWhole_data()
    {
        QTest::addColumn<bool>("printer");
        // Both rows feed the same report; the second overwrites the totals with the 64-bit limits.
        QTest::addColumn<int>("limits"); // 0: sums of records; 1: 64-bit limits
        QTest::newRow("PDF, sums of records") << false << 0;
        QTest::newRow("PDF, 64-bit limits") << false << 1;
        QTest::newRow("printer, 64-bit limits") << true << 1;
    }

    void largestFiguresAreWhole()
    {
        QFETCH(bool, printer);
        QFETCH(int, limits);
        MonthOverview o = ovfixture::fullMonth(2026, 12, 3);
        // The largest 32-bit value, 2,147,483,647.
        const qint64 most = std::numeric_limits<qint32>::max();
        // Ten records of the largest amounts on every day of a workplace.
        for (DayClosing& day : o.workplaces[1].days) {
            day.records.clear();
            for (int i = 0; i < 10; ++i) {
                ClosingRecord r = ovfixture::record(9 * 3600, 18 * 3600, most, most, most, most);
                r.sale = most;
                r.closing = -most - 1;
                day.records << r;
            }
        }
        ovfixture::finish(o);
        if (limits) {
            const qint64 top = std::numeric_limits<qint64>::max();
            const qint64 bottom = std::numeric_limits<qint64>::min();
            // Only workplace 0 and the month's total are overwritten; the minimum, with 19 digits
            // and a sign, is the widest figure.
            for (Totals* t : {&o.workplaces[0].totals, &o.total}) {
                t->sale = top;
                t->card = bottom;
                t->cash = top - 1;
                t->coupon = bottom + 1;
                t->spend = top;
                t->closing = bottom;
            }
        }
        const QString path = m_dir.filePath(QStringLiteral("largest.pdf"));
        // Removes any earlier file, so a failed write cannot pass on stale text.
        QFile::remove(path);
        if (printer) {
            QPrinter device(QPrinter::HighResolution);
            device.setOutputFormat(QPrinter::PdfFormat);
            device.setOutputFileName(path);
            OverviewReport::setUpPage(&device);
            OverviewReport(o, BusinessKind::All).paint(&device);
        } else {
            OverviewReport(o, BusinessKind::All).writePdf(path);
        }
        const QString text = pdfText(path);
        QVERIFY(!text.isEmpty());
        // A TotalsModel formats every figure the way the page does, so the report must print the
        // same text.
        TotalsModel totals;
        totals.setOverview(o);
        for (int row = 0; row < totals.rowCount(); ++row) {
            for (int c = TotalsModel::SaleColumn; c <= TotalsModel::ClosingColumn; ++c) {
                const QString figure = totals.index(row, c).data().toString();
                // The lookbehind rejects a digit, comma or minus sign just before, and the
                // lookahead a digit or comma just after. A figure cut short or run into its
                // neighbour then fails.
                const QRegularExpression whole(QStringLiteral("(?<![\\d,-])") +
                                               QRegularExpression::escape(figure) +
                                               QStringLiteral("(?![\\d,])"));
                QVERIFY2(text.contains(whole), qPrintable(figure + QLatin1Char('\n') + text));
            }
        }
        // Each row on one line, its figures side by side in their columns'
        // order: a figure wider than its column would run into the next one.
        for (int row = 0; row < totals.rowCount(); ++row) {
            // The row label, then every column from SaleColumn on, joined by one or more spaces in
            // column order.
            QStringList line{QRegularExpression::escape(totals.index(row, 0).data().toString())};
            for (int c = TotalsModel::SaleColumn; c < TotalsModel::ColumnCount; ++c)
                line << QRegularExpression::escape(totals.index(row, c).data().toString());
            QVERIFY2(text.contains(QRegularExpression(line.join(QStringLiteral(" +")))),
                     qPrintable(line.join(u' ') + QLatin1Char('\n') + text));
        }
    }

    void emptyMonth()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
        // A month with no workplaces still prints the title with the kind's name.
        MonthOverview o;
        o.month = QDate(2028, 2, 1);
        OverviewReport(o, BusinessKind::RentPc).writePdf(path);
        QVERIFY(pdfText(path).contains(QStringLiteral("2028년 2월 매출 마감 현황 - PC렌탈")));
        // A default overview, with no month, must still produce at least one page.
        OverviewReport(MonthOverview(), BusinessKind::Mart).writePdf(path);
        QVERIFY(pdfPages(path) >= 1);
    }

    void unwritableFolderFailsAndLeavesNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("missing/folder/x.pdf"));
        // A path in folders that do not exist throws base::Failure, and no file is left behind.
        QVERIFY_THROWS_EXCEPTION(
            base::Failure, OverviewReport(ovfixture::february(), BusinessKind::All).writePdf(path));
        QVERIFY(!QFile::exists(path));
    }

    void buttonAsksForTheFile()
    {
        OverviewPage page(BusinessKind::PcRoom);
        page.setOverview(ovfixture::february());
        page.show();
        const QString path = m_dir.filePath(QStringLiteral("from the button"));
        QString suggested;
        // For a file dialog only: records the suggested file, picks the path without an extension
        // and accepts. Any other widget shown is left alone.
        auto answer = modal::whenShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            suggested = dialog->selectedFiles().value(0);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Answers the question that follows the save with Cancel, so nothing is opened.
        ModalAnswer cancel(QMessageBox::Cancel);
        QTest::mouseClick(page.pdfButton, Qt::LeftButton);
        QTRY_VERIFY(cancel.shown());
        QCOMPARE(cancel.text(), QStringLiteral("파일을 오픈하시겠습니까?"));
        QVERIFY2(suggested.endsWith(QStringLiteral("매출마감현황_PC방_2026-02.pdf")),
                 qPrintable(suggested));
        // A name typed without an extension is saved with ".pdf".
        checkFebruary(pdfText(path + QStringLiteral(".pdf")));
        // The dialog is a child of the page, named with the page's suffix.
        QCOMPARE(page.findChild<QFileDialog*>()->objectName(),
                 QStringLiteral("SaveDialog_Pdf_PCroom"));
    }
};

QTEST_MAIN(TestOverviewReport)
#include "tst_overview_report.moc"

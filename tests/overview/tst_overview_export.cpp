/*
 * Tests the month overview export by writing workbooks into a temporary directory and reading each
 * one back with two independent readers, freexl and xlrd. A test passes only when both readers
 * agree. The cases cover the calendar and totals sheet layout, records without a workplace, adding
 * numbered sheets to an existing workbook, refusing a file that is not a workbook, an empty month,
 * and the page's Excel button driving a save dialog. All tests share m_dir, and each writes its
 * own file name so no test reads another's output.
 */
#include "OverviewFixture.h"
#include "base/Failure.h"
#include "overview/OverviewExport.h"
#include "overview/OverviewPage.h"
#include "support/ModalAnswer.h"
#include "xls/XlsTestSupport.h"

#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace overview;

// The workbook of a month read back by freexl and xlrd, which share no code
// with our writer: both sheets, marks as text, amounts as numbers.
class TestOverviewExport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the freexl sheets only when both readers succeed, give the same number of sheets,
    // and match on every sheet's name and rows. Any failure gives an empty list, so the caller's
    // sheet-count check fails instead of trusting a single reader.
    static QList<xlstest::ReadSheet> readBoth(const QString& path)
    {
        QList<xlstest::ReadSheet> freexl;
        QList<xlstest::ReadSheet> xlrd;
        const QString freexlError = xlstest::readWithFreexl(path, freexl);
        const QString xlrdError = xlstest::readWithXlrd(path, xlrd);
        if (!freexlError.isEmpty() || !xlrdError.isEmpty()) {
            qWarning() << freexlError << xlrdError;
            return {};
        }
        if (freexl.size() != xlrd.size())
            return {};
        for (qsizetype s = 0; s < freexl.size(); ++s) {
            const QString difference = xlstest::firstDifference(freexl[s].rows, xlrd[s].rows);
            if (freexl[s].name != xlrd[s].name || !difference.isEmpty()) {
                qWarning() << "the readers disagree:" << freexl[s].name << difference;
                return {};
            }
        }
        // Returning the freexl list is enough here, because the loop has just shown that xlrd
        // holds the same names and rows.
        return freexl;
    }

    // QList::value returns a default value for an index out of range, so a missing row or column
    // reads as an invalid QVariant instead of asserting. Comparing with QVariant() therefore
    // checks that a cell is blank.
    static QVariant cell(const xlstest::ReadSheet& sheet, int row, int column)
    {
        return sheet.rows.value(row).value(column);
    }

private slots:
    void bothSheetsReadBack()
    {
        const QString path = m_dir.filePath(QStringLiteral("february.xls"));
        const MonthOverview o = ovfixture::february();
        OverviewExport::write(path, o, BusinessKind::PcRoom);
        const QList<xlstest::ReadSheet> sheets = readBoth(path);
        QCOMPARE(sheets.size(), 2);
        const xlstest::ReadSheet& calendar = sheets[0];
        const xlstest::ReadSheet& totals = sheets[1];
        QCOMPARE(calendar.name, QStringLiteral("달력"));
        QCOMPARE(totals.name, QStringLiteral("합계"));

        const QString title = QStringLiteral("2026년 2월 매출 마감 현황 - PC방");
        QCOMPARE(cell(calendar, 0, 0), QVariant(title));
        QCOMPARE(cell(calendar, 1, 0), QVariant(QStringLiteral("사업장코드")));
        // Day headers are numbers, and day d sits in column d + 1. Column 2 is day 1 and column 29
        // is day 28, the last day of February 2026. The summary heads start at column 30.
        QCOMPARE(cell(calendar, 1, 2), QVariant(1.0));
        QCOMPARE(cell(calendar, 1, 29), QVariant(28.0));
        QCOMPARE(cell(calendar, 1, 30), QVariant(QStringLiteral("마감")));
        QCOMPARE(cell(calendar, 1, 33), QVariant(QStringLiteral("불일치")));
        // PC01, row 3: the days 1 to 6, today and the last day.
        QCOMPARE(cell(calendar, 3, 0), QVariant(QStringLiteral("PC01")));
        QCOMPARE(cell(calendar, 3, 1), QVariant(QStringLiteral("강남 PC방")));
        const QStringList marks = {"○", "×", "※", "≠", "≠", "≠"};
        for (int d = 0; d < marks.size(); ++d)
            QCOMPARE(cell(calendar, 3, 2 + d), QVariant(marks[d]));
        // Column 2 + 19 is day 20 and column 29 is day 28, and both must read back empty rather
        // than marked.
        QCOMPARE(cell(calendar, 3, 2 + 19), QVariant());
        QCOMPARE(cell(calendar, 3, 29), QVariant());
        // The summary columns hold counts as numbers: 18 under the 마감 head in column 30 and 3
        // under the 불일치 head in column 33.
        QCOMPARE(cell(calendar, 3, 30), QVariant(18.0));
        QCOMPARE(cell(calendar, 3, 33), QVariant(3.0));
        QCOMPARE(cell(calendar, 4, 0), QVariant(QStringLiteral("PC99")));
        QCOMPARE(cell(calendar, 4, 1), QVariant(QStringLiteral("(삭제됨)")));
        // The count row, then the legend.
        QCOMPARE(cell(calendar, 5, 0), QVariant(QStringLiteral("일별 마감 수")));
        // In the count row, column 2 is day 1 with two closings and column 11 is day 10 with
        // three.
        QCOMPARE(cell(calendar, 5, 2), QVariant(2.0));
        QCOMPARE(cell(calendar, 5, 11), QVariant(3.0));
        QCOMPARE(cell(calendar, 7, 0),
                 QVariant(QStringLiteral("○ 마감   × 누락   ※ 중복   ≠ 불일치")));

        QCOMPARE(cell(totals, 0, 0), QVariant(title));
        const QStringList heads = {"사업장코드", "사업장명", "매출금액", "카드", "현금",
                                   "쿠폰",       "지출금액", "마감금액", "건수", "마감일",
                                   "누락일",     "중복일",   "불일치일"};
        for (int c = 0; c < heads.size(); ++c)
            QCOMPARE(cell(totals, 1, c), QVariant(heads[c]));
        // Rows 2 to 4 are the three workplaces in fixture order and row 5 is the month total.
        // Figures start at column 2, after the code and the name. Every figure, counts included,
        // is compared as a double, the form the readers give numbers in.
        for (int row = 0; row < 4; ++row) {
            const Totals& t = row < 3 ? o.workplaces[row].totals : o.total;
            const QList<qint64> figures = {t.sale,
                                           t.card,
                                           t.cash,
                                           t.coupon,
                                           t.spend,
                                           t.closing,
                                           t.records,
                                           t.closedDays,
                                           t.missingDays,
                                           t.overlappingDays,
                                           t.inconsistentDays};
            for (int c = 0; c < figures.size(); ++c)
                QCOMPARE(cell(totals, 2 + row, 2 + c), QVariant(double(figures[c])));
        }
        QCOMPARE(cell(totals, 3, 1), QVariant(QStringLiteral("강남 PC방")));
        QCOMPARE(cell(totals, 5, 0), QVariant(QStringLiteral("합계")));
        // Six rows: title, heads, three workplaces and the total, with no legend on this sheet.
        QCOMPARE(totals.rows.size(), 6);
    }

    // The records without a workplace: no id, and a name that says so; a
    // workplace gone from the list says that instead.
    void recordsWithoutAWorkplace()
    {
        const QString path = m_dir.filePath(QStringLiteral("nowhere.xls"));
        const MonthOverview o = ovfixture::februaryWithoutWorkplace();
        OverviewExport::write(path, o, BusinessKind::All);
        const QList<xlstest::ReadSheet> sheets = readBoth(path);
        QCOMPARE(sheets.size(), 2);
        for (const xlstest::ReadSheet& sheet : sheets) {
            // On both sheets, row 2 holds the records with no workplace and has a blank code cell.
            // Row 5 holds the deleted workplace PC99.
            QCOMPARE(cell(sheet, 2, 0), QVariant());
            QCOMPARE(cell(sheet, 2, 1), QVariant(QStringLiteral("(사업장 없음)")));
            QCOMPARE(cell(sheet, 5, 0), QVariant(QStringLiteral("PC99")));
            QCOMPARE(cell(sheet, 5, 1), QVariant(QStringLiteral("(삭제됨)")));
        }
        // Column 2 + 9 is day 10, marked as closed. On the totals sheet, column 2 is the sale
        // amount.
        QCOMPARE(cell(sheets[0], 2, 2 + 9), QVariant(QStringLiteral("○")));
        QCOMPARE(cell(sheets[1], 2, 2), QVariant(1000.0));
    }

    void existingWorkbookGainsNumberedSheets()
    {
        const QString path = m_dir.filePath(QStringLiteral("twice.xls"));
        OverviewExport::write(path, ovfixture::february(), BusinessKind::All);
        // The December month has 31 days, so the new calendar's last day header lands in column 2
        // + 30 = 32.
        OverviewExport::write(path, ovfixture::fullMonth(2026, 12, 2), BusinessKind::All);
        const QList<xlstest::ReadSheet> sheets = readBoth(path);
        QCOMPARE(sheets.size(), 4);
        QCOMPARE(sheets[2].name, QStringLiteral("달력2"));
        QCOMPARE(sheets[3].name, QStringLiteral("합계2"));
        QCOMPARE(cell(sheets[2], 1, 32), QVariant(31.0));
        // The first calendar keeps its eight rows after the second write.
        QCOMPARE(sheets[0].rows.size(), 8);
    }

    void notAWorkbookIsRefusedAndKept()
    {
        const QString path = m_dir.filePath(QStringLiteral("notes.xls"));
        QFile notes(path);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a workbook");
        notes.close();
        // The write must throw base::Failure and leave the file's bytes exactly as they were.
        QVERIFY_THROWS_EXCEPTION(
            base::Failure, OverviewExport::write(path, ovfixture::february(), BusinessKind::All));
        QCOMPARE(xlstest::fileBytes(path), QByteArray("not a workbook"));
    }

    void emptyMonth()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.xls"));
        // A default MonthOverview has no workplaces, so the total row sits right under the heads
        // at row 2, with zero figures.
        OverviewExport::write(path, MonthOverview(), BusinessKind::Mart);
        const QList<xlstest::ReadSheet> sheets = readBoth(path);
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(cell(sheets[1], 2, 0), QVariant(QStringLiteral("합계")));
        QCOMPARE(cell(sheets[1], 2, 2), QVariant(0.0));
    }

    void buttonAsksForTheFile()
    {
        OverviewPage page(BusinessKind::Multiroom);
        page.setOverview(ovfixture::february());
        page.show();
        const QString path = m_dir.filePath(QStringLiteral("from the button"));
        // Starts as true, so the check below passes only if a QFileDialog was actually handled and
        // had DontConfirmOverwrite set. Other widgets are ignored.
        bool overwriteAsked = true;
        auto answer = modal::whenShown([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            overwriteAsked = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ModalAnswer cancel(QMessageBox::Cancel);
        QTest::mouseClick(page.excelButton, Qt::LeftButton);
        // Waits until the modal answered with Cancel has been shown, which marks the end of the
        // click's work.
        QTRY_VERIFY(cancel.shown());
        QVERIFY(!overwriteAsked);
        // The file was chosen without an extension, and the workbook is expected at that name with
        // .xls added.
        const QList<xlstest::ReadSheet> sheets = readBoth(path + QStringLiteral(".xls"));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(cell(sheets[0], 0, 0),
                 QVariant(QStringLiteral("2026년 2월 매출 마감 현황 - 멀티방")));
        // The dialog stays a child of the page, under a name that includes the business kind.
        QVERIFY(page.findChild<QFileDialog*>(QStringLiteral("SaveDialog_Excel_Multiroom")));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOverviewExport)
#include "tst_overview_export.moc"

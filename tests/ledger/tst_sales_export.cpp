/*
 * Drives the main window against a test database holding two sales records, both by staff member
 * kim: one at PC01 and one at MU01. It checks how filter widgets and grids react to Enter and
 * Escape, which grid the popup menu exports, and how SalesExport::write lays a grid out in a
 * workbook. Every workbook is read back with xlstest::readWithFreexl from a temporary folder. One
 * window serves every test, so each test presses a search button first to refill the grid it
 * exports. Export failures must raise base::Failure, leave an existing file untouched and carry a
 * Korean sentence followed by the library's detail line.
 */
#include "app/TForm_Main.h"
#include "base/Failure.h"
#include "ledger/SalesExport.h"
#include "ledger/SalesListPage.h"
#include "support/ModalAnswer.h"
#include "support/TestDb.h"
#include "widgets/StringGrid.h"
#include "xls/XlsTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The sales pages inside the main window: their keys, the popup menu and the
// export of a list to a workbook.
class TestSalesExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TForm_Main> m_main;
    // Deleted with its files when the test object goes away; each test writes under its own file
    // name, so no test finds another's workbook.
    QTemporaryDir m_dir;

    // A read error is only logged. The caller's sheet and row counts then report the failure.
    QList<xlstest::ReadSheet> read(const QString& path)
    {
        QList<xlstest::ReadSheet> sheets;
        const QString error = xlstest::readWithFreexl(path, sheets);
        if (!error.isEmpty())
            qWarning() << error;
        return sheets;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(testdb::setUp(QStringLiteral("t_sales_export"), &error), qPrintable(error));
        // Totals used later: the sale amounts 350000 + 100 = 350100, and the closing amounts
        // 338000 + 100 = 338100.
        testdb::exec(QStringLiteral(
            "INSERT INTO work VALUES ('PC01', '강남 PC방'), ('MU01', '홍대 멀티방');"
            "INSERT INTO member (ID, NAME, WORK_ID, LEVEL_ID) VALUES ('kim', '김철수', 'PC01', 4);"
            "INSERT INTO sales (WORK_ID, SALE_DATE, BEGIN_TIME, END_TIME, MEMBER_ID, SALE_AMT, "
            "CARD_AMT,"
            " CASH_AMT, ETC_AMT, SPEND_HIST, SPEND_AMT, CLOSING_AMT) VALUES"
            " ('PC01', '2014-01-17', '09:00:00', '18:00:00', 'kim', 350000, 200000, 150000, 5000,"
            " 'water/tissue/', 12000, 338000),"
            " ('MU01', '2014-01-18', '14:00:00', '23:00:00', 'kim', 100, 60, 40, 0, '', 0, 100);"));
        // One window for every test. The connection must be up before any search button is
        // pressed.
        m_main = std::make_unique<TForm_Main>();
        m_main->DB_Connection();
        QVERIFY(m_main->UniConnection1.isConnected());
    }

    // Enter in a page's filter fills that page's grid and no other. Escape closes the window from
    // the total page's combo and from the multiroom staff edit, but not from the PC page's date.
    // The keypad's Key_Enter is tried on the date widget.
    void keysOfTheFilters_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("searched"); // the grid that fills, or empty
        QTest::addColumn<bool>("closes");
        QTest::newRow("enter in staff edit")
            << "RzEdit_Member" << int(Qt::Key_Return) << "SG_Total_Sales" << false;
        QTest::newRow("enter in combo")
            << "RzComboBox_Work" << int(Qt::Key_Return) << "SG_Total_Sales" << false;
        QTest::newRow("enter in date")
            << "RzDTE_SaleDate" << int(Qt::Key_Enter) << "SG_Total_Sales" << false;
        QTest::newRow("enter in pc staff edit")
            << "RzEdit_Member_PCroom" << int(Qt::Key_Return) << "SG_PCroom_Sales" << false;
        QTest::newRow("enter in multiroom staff edit")
            << "RzEdit_Member_Multiroom" << int(Qt::Key_Return) << "SG_Multiroom_Sales" << false;
        QTest::newRow("escape in combo") << "RzComboBox_Work" << int(Qt::Key_Escape) << "" << true;
        QTest::newRow("escape in multiroom staff edit")
            << "RzEdit_Member_Multiroom" << int(Qt::Key_Escape) << "" << true;
        QTest::newRow("escape in pc date")
            << "RzDTE_SaleDate_PCroom" << int(Qt::Key_Escape) << "" << false;
    }

    void keysOfTheFilters()
    {
        QFETCH(QString, widget);
        QFETCH(int, key);
        QFETCH(QString, searched);
        QFETCH(bool, closes);
        // Called for every row, because the check below assumes every grid is back to two rows or
        // fewer before the key.
        m_main->initComponents(2);
        QSignalSpy closed(m_main.get(), &TForm_Main::closed);
        QWidget* w = m_main->findChild<QWidget*>(widget);
        QVERIFY(w);
        QWidget* target = w;
        // An editable combo box's keys reach its line edit, so the click is sent there.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            target = combo->lineEdit();
        QTest::keyClick(target, Qt::Key(key));
        for (StringGrid* grid : m_main->findChildren<StringGrid*>()) {
            if (grid->objectName() == QLatin1String("SG_Spend"))
                continue;
            // More than two rows means a search filled the grid; exactly the named grid may have
            // done so, and SG_Spend is left out of the check.
            QCOMPARE(grid->rowCount() > 2, grid->objectName() == searched);
        }
        QCOMPARE(closed.size(), closes ? 1 : 0);
    }

    // Return on the PC grid must not search the total page again, and Escape on the multiroom grid
    // closes the window once.
    void keysOfTheGrids()
    {
        QSignalSpy closed(m_main.get(), &TForm_Main::closed);
        m_main->RzBitBtn_SearchClick();
        const int rows = m_main->salesTotal->grid->rowCount();
        QTest::keyClick(m_main->salesPCroom->grid, Qt::Key_Return);
        QCOMPARE(m_main->salesTotal->grid->rowCount(), rows);
        QCOMPARE(closed.size(), 0);
        QTest::keyClick(m_main->salesMultiroom->grid, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
    }

    // The list layout: an empty row, the page's headers without the first entry, one row per
    // record, then a total row. The total's column 6 is 350000 + 100 = 350100, and its column 12
    // is 338000 + 100 = 338100. Numbers come back as doubles.
    void exportWritesTheListLayout()
    {
        m_main->RzBitBtn_SearchClick();
        QVERIFY(m_main->popToExcel->isEnabled());
        const QString path = m_dir.filePath(QStringLiteral("list.xls"));
        SalesExport::write(m_main->salesTotal->grid, path);
        const auto sheets = read(path);
        QCOMPARE(sheets.size(), 1);
        const auto& rows = sheets[0].rows;
        QCOMPARE(rows.size(), 5); // empty row, headers, two records, total
        for (const QVariant& v : rows[0])
            QVERIFY(!v.isValid());
        QStringList headers;
        for (const QVariant& v : rows[1])
            headers << v.toString();
        QCOMPARE(headers, SalesListPage::headers.mid(1));
        // The record's id as the server gave it: a cluster steps ids by its
        // node count, and a node restarted by another test moves the offset.
        QCOMPARE(rows[2][0],
                 QVariant(testdb::value(QStringLiteral("SELECT MIN(ID) FROM sales")).toDouble()));
        QCOMPARE(rows[2][1], QVariant(QStringLiteral("강남 PC방")));
        QCOMPARE(rows[2][2], QVariant(QStringLiteral("2014-01-17")));
        QCOMPARE(rows[2][6], QVariant(350000.0));
        QCOMPARE(rows[2][10], QVariant(QStringLiteral("water/tissue/")));
        QCOMPARE(rows[4][1], QVariant(QStringLiteral("총")));
        QCOMPARE(rows[4][5], QVariant(QStringLiteral("매출합계")));
        QCOMPARE(rows[4][6], QVariant(350100.0));
        QCOMPARE(rows[4][12], QVariant(338100.0));
    }

    // The second write into the same file adds a sheet, and its name must differ from the first
    // even ignoring case. The multiroom grid holds only the MU01 record, so its sheet has 4 rows:
    // empty, headers, record and total.
    void exportAddsASheetToAnExistingWorkbook()
    {
        const QString path = m_dir.filePath(QStringLiteral("again.xls"));
        m_main->RzBitBtn_SearchClick();
        SalesExport::write(m_main->salesTotal->grid, path);
        m_main->RzBitBtn_Search_MultiroomClick();
        SalesExport::write(m_main->salesMultiroom->grid, path);
        const auto sheets = read(path);
        QCOMPARE(sheets.size(), 2);
        QVERIFY(sheets[0].name.compare(sheets[1].name, Qt::CaseInsensitive) != 0);
        QCOMPARE(sheets[0].rows.size(), 5);
        QCOMPARE(sheets[1].rows.size(), 4);
        QCOMPARE(sheets[1].rows[3][1], QVariant(QStringLiteral("멀티방")));
    }

    void menuWritesTheGridItWasOpenedOn()
    {
        m_main->RzBitBtn_Search_PCroomClick();
        StringGrid* grid = m_main->salesPCroom->grid;
        // Emitting the signal records this grid as the popup's grid, which is the grid the menu's
        // export then writes.
        emit grid->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(StringGrid::popupGrid(m_main->AdvPopupMenu1), grid);
        m_main->AdvPopupMenu1->hide();

        const QString path = m_dir.filePath(QStringLiteral("pcroom"));
        QFileDialog* dialog = m_main->AdvGridExcelIO1->saveDialog();
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // Runs once the dialog's own event loop has started: picks a name without an extension and
        // accepts, in place of a user.
        QTimer::singleShot(0, dialog, [dialog, path] {
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Answers the message box that follows the export with Cancel and records its text, title,
        // default button and parent; QTRY_VERIFY waits for it to appear.
        ModalAnswer cancel(QMessageBox::Cancel);
        m_main->popToExcel->trigger();
        QTRY_VERIFY(cancel.shown());
        QCOMPARE(cancel.text(), QStringLiteral("파일을 오픈하시겠습니까?"));
        QCOMPARE(cancel.title(), QStringLiteral("확인"));
        QCOMPARE(cancel.defaultButton(), QMessageBox::Cancel);
        // Owned by the main window: a box of its own would count as the
        // program's last window.
        QCOMPARE(cancel.owner(), static_cast<const QWidget*>(m_main.get()));
        // A name typed without extension is saved with ".xls".
        const auto sheets = read(path + QStringLiteral(".xls"));
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].rows[2][1], QVariant(QStringLiteral("강남 PC방")));
        QCOMPARE(sheets[0].rows.last()[1], QVariant(QStringLiteral("PC방")));
    }

    void longListContinuesOnFurtherSheets()
    {
        StringGrid grid(14, 2);
        for (int col = 0; col < 14; ++col)
            grid.setCell(col, 0, SalesListPage::headers[col]);
        const int records = 70000;
        // A header row plus 70000 records. Each record fills grid columns 1 to 3 with its id, a
        // workplace name and an amount.
        grid.store().setRowCount(records + 1);
        for (int row = 1; row <= records; ++row) {
            const QByteArray id = QByteArray::number(row);
            const char* values[] = {id.constData(), "홍대 멀티방", "100"};
            const std::size_t lengths[] = {std::size_t(id.size()), strlen(values[1]), 3};
            grid.store().fillRowUtf8(row, 1, values, lengths, 3);
        }
        grid.endFill();
        const QString path = m_dir.filePath(QStringLiteral("long.xls"));
        SalesExport::write(&grid, path);
        const auto sheets = read(path);
        QCOMPARE(sheets.size(), 2);
        // A sheet holds at most 65536 rows. Taking away the empty and header rows leaves 65534
        // records on the first sheet, so the second sheet begins with record 65535. Both sheets
        // open with an empty row and the headers, hence the 4 subtracted below.
        QCOMPARE(sheets[0].rows.size(), 65536);
        QCOMPARE(sheets[1].rows[1][0], QVariant(QStringLiteral("No.")));
        QVERIFY(!sheets[1].rows[0][0].isValid());
        // Every record once, in order, across the two sheets.
        QCOMPARE(sheets[0].rows[2][0], QVariant(1.0));
        QCOMPARE(sheets[1].rows[2][0], QVariant(double(65535)));
        QCOMPARE(sheets[1].rows.last()[0], QVariant(double(records)));
        QCOMPARE(sheets[0].rows.size() + sheets[1].rows.size() - 4, records);
    }

    void failureLeavesTheFileAndAsksNothing()
    {
        const QString path = m_dir.filePath(QStringLiteral("notes.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        m_main->RzBitBtn_SearchClick();
        // The file holds no workbook, so the write must throw and leave its bytes as they were; a
        // folder that does not exist must throw as well.
        QVERIFY_THROWS_EXCEPTION(base::Failure, SalesExport::write(m_main->salesTotal->grid, path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("not a workbook"));
        QVERIFY_THROWS_EXCEPTION(base::Failure,
                                 SalesExport::write(m_main->salesTotal->grid,
                                                    QStringLiteral("/proc/no/such/dir/x.xls")));
    }

    // An export that fails says in Korean what happened and what to do, the
    // library's own text as a detail line.
    void failuresSpeakKorean_data()
    {
        // A relative path is created inside m_dir as a file that is not a workbook; an absolute
        // path is used as it stands.
        QTest::addColumn<QString>("path"); // relative: inside the test's folder
        QTest::addColumn<QString>("sentence");
        QTest::newRow("folder missing") << "/proc/no/such/dir/x.xls"
                                        << "저장할 폴더가 없습니다.";
        QTest::newRow("folder not writable")
            << "/sys/x.xls"
            << "파일을 저장하지 못했습니다. 그 파일이나 폴더에 쓸 권한이 없습니다";
        QTest::newRow("not a workbook") << "notes.xls"
                                        << "엑셀 파일로 내보내지 못했습니다.";
    }

    void failuresSpeakKorean()
    {
        QFETCH(QString, path);
        QFETCH(QString, sentence);
        const QString target = path.startsWith(u'/') ? path : m_dir.filePath(path);
        if (!path.startsWith(u'/')) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a workbook");
        }
        m_main->RzBitBtn_SearchClick();
        QString message;
        try {
            SalesExport::write(m_main->salesTotal->grid, target);
        } catch (const base::Failure& failure) {
            message = failure.text();
        }
        // The row's Korean sentence comes first, then a new line holding the library's text in
        // brackets, which names the target path.
        QVERIFY2(message.startsWith(sentence), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("\n(Could not export to \"") + target),
                 qPrintable(message));
    }
};

// Generates main(), which runs every private slot in turn on a single TestSalesExport.
QTEST_MAIN(TestSalesExport)
#include "tst_sales_export.moc"

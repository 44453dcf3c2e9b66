/*
 * Checks GridStore by writing rows through fillRowUtf8 or single cells through setCell, then
 * reading them back with cell(column, row). Each test starts with reset(columns, rows), keeps row
 * 0 as a header and fills body rows from 1 on. clearBody and setRowCount then empty, shrink or
 * regrow the body. The data-driven cases walk texts across the lengths where a row's stored form
 * changes. The larger tests push two hundred thousand rows, or some 40 MB, through one store.
 */
#include "widgets/GridStore.h"

#include <QtTest>

// The compact cell storage behind every grid: what goes in comes out, whichever
// way it was written, and emptying keeps the header.
class TestGridStore : public QObject
{
    Q_OBJECT

    static void fill(GridStore& s, int row, const QList<QByteArray>& texts)
    {
        // Parallel arrays as fillRowUtf8 takes them: one pointer and one byte length per cell,
        // starting at column 1.
        std::vector<const char*> values;
        std::vector<std::size_t> lengths;
        for (const QByteArray& t : texts) {
            // A null QByteArray goes in as a null pointer, so the store can tell null cells from
            // empty ones. Both have length 0.
            values.push_back(t.isNull() ? nullptr : t.constData());
            lengths.push_back(std::size_t(t.size()));
        }
        s.fillRowUtf8(row, 1, values.data(), lengths.data(), int(texts.size()));
    }

private slots:
    void cellsComeBackAsWritten_data()
    {
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::newRow("plain") << QList<QByteArray>{"1", "강남 PC방", "2014-01-17"};
        QTest::newRow("null and empty") << QList<QByteArray>{QByteArray(), "", "x"};
        QTest::newRow("byte order mark first") << QList<QByteArray>{"\xEF\xBB\xBFx", "y"};
        QTest::newRow("all empty") << QList<QByteArray>{"", QByteArray(), ""};
        QTest::newRow("korean") << QList<QByteArray>{"김민준", "홍대 멀티방", "물/휴지/"};
        // Up to 255 bytes a row's cell ends take a byte each, beyond two.
        QTest::newRow("255 bytes") << QList<QByteArray>{QByteArray(250, 'a'), "", "bcdef"};
        // Here 250 + 0 + 6 = 256 bytes, one more than the row above, so the two rows sit on either
        // side of that 255-byte limit.
        QTest::newRow("256 bytes") << QList<QByteArray>{QByteArray(250, 'a'), "", "bcdefg"};
        QTest::newRow("long cell between empty ones")
            << QList<QByteArray>{QByteArray(), QString(300, u'한').toUtf8(), ""};
        // 0xFFFF - 1 + 0 + 1 = 0xFFFF bytes in all, just under the row below. That row takes 40000
        // + 10000 × 3 + 1 = 70001 bytes.
        QTest::newRow("64 KiB") << QList<QByteArray>{QByteArray(0xFFFF - 1, 'a'), QByteArray(),
                                                     "z"};
        // A row too long for the compact offsets is kept aside, cell by cell.
        QTest::newRow("row over 64 KiB")
            << QList<QByteArray>{QByteArray(40000, 'a'), QString(10000, u'가').toUtf8(), "z"};
    }

    void cellsComeBackAsWritten()
    {
        QFETCH(QList<QByteArray>, texts);
        GridStore s;
        // Five columns and four rows. Columns 0 and 4 are never written by fill. Rows 1 and 3 sit
        // on either side of the row under test, so a cell spilling over would show in them.
        s.reset(5, 4);
        s.setCell(1, 0, QStringLiteral("No."));
        fill(s, 1, {"first"});
        fill(s, 2, texts);
        fill(s, 3, {"last", "row"});
        // Byte for byte: QString::fromUtf8 would drop a leading U+FEFF.
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(s.cell(1 + i, 2).toUtf8(), texts[i]);
        // Columns 0 and 4 lie outside the filled columns 1 to 3 and must read back as null
        // strings.
        QCOMPARE(s.cell(0, 2), QString());
        QCOMPARE(s.cell(4, 2), QString());
        QCOMPARE(s.cell(1, 1), QStringLiteral("first"));
        QCOMPARE(s.cell(2, 3), QStringLiteral("row"));
        QCOMPARE(s.cell(1, 0), QStringLiteral("No."));
        // Both indices lie past the store's 5 × 4 size, and the read answers with a null string.
        QCOMPARE(s.cell(9, 9), QString());
    }

    // A row filled again takes the new texts whole, whichever form either
    // had; the rows around it keep theirs.
    void fillingARowAgain_data()
    {
        QTest::addColumn<QList<QByteArray>>("first");
        QTest::addColumn<QList<QByteArray>>("second");
        // 400 bytes, past the 255-byte limit noted above, so a row holding it takes the longer
        // form.
        const QByteArray wide(400, 'w');
        QTest::newRow("short over short") << QList<QByteArray>{"a", "b"} << QList<QByteArray>{"c"};
        QTest::newRow("long over short")
            << QList<QByteArray>{"a", "b"} << QList<QByteArray>{wide, "강"};
        QTest::newRow("short over long")
            << QList<QByteArray>{wide, "강"} << QList<QByteArray>{"", "d"};
        QTest::newRow("empty over long")
            << QList<QByteArray>{wide, "강"} << QList<QByteArray>{QByteArray(), ""};
        QTest::newRow("aside over short")
            << QList<QByteArray>{"a", "b"} << QList<QByteArray>{QByteArray(70000, 'x'), "y"};
        QTest::newRow("short over aside")
            << QList<QByteArray>{QByteArray(70000, 'x'), "y"} << QList<QByteArray>{"e"};
    }

    void fillingARowAgain()
    {
        QFETCH(QList<QByteArray>, first);
        QFETCH(QList<QByteArray>, second);
        GridStore s;
        s.reset(4, 4);
        fill(s, 1, {"above", "1"});
        fill(s, 2, first);
        fill(s, 3, {"below", "3"});
        fill(s, 2, second);
        for (int col = 1; col < 4; ++col)
            QCOMPARE(s.cell(col, 2).toUtf8(), second.value(col - 1));
        QCOMPARE(s.cell(1, 1), QStringLiteral("above"));
        QCOMPARE(s.cell(2, 3), QStringLiteral("3"));
    }

    // Many rows of every form side by side, over several blocks, read back
    // in any order; emptied and filled again, nothing of the first list shows.
    void manyRowsOfMixedLengths()
    {
        GridStore s;
        s.reset(4, 1);
        const auto text = [](int row, int col, int round) {
            // Lengths vary by row, column and round; every 50th row allows up to 2999, the others
            // up to 119. For row 1, column 1, round 0: (7919 + 104729) % 120 = 88, a multiple of
            // 11, so that cell is null.
            const int length = (row * 7919 + col * 104729 + round) % (row % 50 == 0 ? 3000 : 120);
            // Otherwise the cell is length / 3 three-byte characters followed by the row number.
            // The character shifts with the round, so a cell left over from round 0 would differ
            // from round 1's text.
            return length % 11 == 0 ? QByteArray()
                                    : QString(length / 3, QChar(u'가' + (row + round) % 100))
                                          .toUtf8()
                                          .append(QByteArray::number(row));
        };
        constexpr int rows = 200000;
        for (int round = 0; round < 2; ++round) {
            // In round 1 this regrows the store, which the previous round cleared and cut to two
            // rows.
            s.setRowCount(rows + 1);
            for (int row = 1; row <= rows; ++row)
                fill(s, row, {text(row, 1, round), text(row, 2, round), text(row, 3, round)});
            // Reads every seventh row from the last back to the first, so rows are not read in the
            // order they were written.
            for (int row = rows; row >= 1; row -= 7)
                for (int col = 1; col < 4; ++col)
                    QVERIFY2(s.cell(col, row).toUtf8() == text(row, col, round),
                             qPrintable(QStringLiteral("row %1 col %2").arg(row).arg(col)));
            s.clearBody();
            for (int row = 1; row <= rows; row += 97)
                QVERIFY(s.cell(2, row).isEmpty());
            // Shrinks to the header and one row before regrowing, so round 1 must see none of
            // round 0's texts.
            s.setRowCount(2);
        }
    }

    void writingOverAFilledCell()
    {
        GridStore s;
        s.reset(3, 3);
        fill(s, 1, {"a", "b"});
        // Overwrites one cell of a row written as a whole; its neighbour in column 1 must keep
        // "a".
        s.setCell(2, 1, QStringLiteral("변경"));
        QCOMPARE(s.cell(1, 1), QStringLiteral("a"));
        QCOMPARE(s.cell(2, 1), QStringLiteral("변경"));
        // Filling the row again replaces what was written one by one.
        fill(s, 1, {"c", "d"});
        QCOMPARE(s.cell(2, 1), QStringLiteral("d"));
    }

    void fillingBeyondTheLastColumnTouchesNoOtherRow()
    {
        GridStore s;
        s.reset(3, 3);
        fill(s, 2, {"x", "y"});
        const char* values[] = {"z"};
        const std::size_t lengths[] = {1};
        // Starts at column 5 in a three-column store, so the value has no column to land in. Row
        // 2, and row 1's column 2, must stay as they were.
        s.fillRowUtf8(1, 5, values, lengths, 1);
        QCOMPARE(s.cell(1, 2), QStringLiteral("x"));
        QCOMPARE(s.cell(2, 2), QStringLiteral("y"));
        QVERIFY(s.cell(2, 1).isEmpty());
    }

    void emptyingKeepsTheHeader_data()
    {
        QTest::addColumn<QByteArray>("caption");
        QTest::newRow("short header") << QByteArray("사업장");
        QTest::newRow("long header") << QByteArray(300, 'h');
    }

    void emptyingKeepsTheHeader()
    {
        QFETCH(QByteArray, caption);
        GridStore s;
        s.reset(3, 1);
        // The header row is itself written with fillRowUtf8; the 300-byte caption gives it the
        // long form.
        fill(s, 0, {"No.", caption});
        s.setCell(0, 0, QStringLiteral("box"));
        s.setRowCount(1000);
        for (int row = 1; row < 1000; ++row)
            fill(s, row, {QByteArray::number(row), "홍대"});
        // Boxes, a mark and a single cell all go into the body, which clearBody must drop while
        // row 0's cells and box stay.
        s.setCheckBox(0, true, true);
        s.setAllCheckBoxes(true, true);
        s.setMarked(5, true);
        s.setCell(2, 999, QStringLiteral("합계"));
        s.clearBody();
        s.setRowCount(2);
        QCOMPARE(s.rowCount(), 2);
        QCOMPARE(s.cell(1, 0), QStringLiteral("No."));
        QCOMPARE(s.cell(2, 0).toUtf8(), caption);
        QCOMPARE(s.cell(0, 0), QStringLiteral("box"));
        QVERIFY(s.cell(1, 1).isEmpty());
        QVERIFY(!s.hasCheckBox(1));
        QVERIFY(s.hasCheckBox(0));
        // Growing back to 1000 rows must not bring back row 999's total or row 5's mark.
        s.setRowCount(1000);
        QVERIFY(s.cell(2, 999).isEmpty());
        QVERIFY(!s.isMarked(5));
    }

    // A long list's texts fill several blocks; a row that does not fit in
    // what is left of a block begins the next one, whole.
    void aListLongerThanABlockReadsBackWhole()
    {
        GridStore s;
        s.reset(3, 1);
        fill(s, 0, {"No.", "사업장"});
        // 700 rows of about 60,000 bytes: over 40 MB.
        const auto text = [](int row) {
            // Row 1 gives 59999 'b' followed by "1", 60000 bytes. Each row differs in length and
            // letter, so a row read from the wrong place shows.
            return QByteArray(60000 - row, char('a' + row % 26)) + QByteArray::number(row);
        };
        constexpr int rows = 700;
        s.setRowCount(rows + 1);
        for (int row = 1; row <= rows; ++row)
            fill(s, row, {QByteArray::number(row), text(row)});
        for (int row = 1; row <= rows; ++row) {
            QCOMPARE(s.cell(1, row), QString::number(row));
            QVERIFY2(s.cell(2, row).toUtf8() == text(row), qPrintable(QString::number(row)));
        }
        // After so long a list, the header must survive clearBody and the store must take new rows
        // again.
        s.clearBody();
        QCOMPARE(s.cell(2, 0), QStringLiteral("사업장"));
        QVERIFY(s.cell(2, rows).isEmpty());
        fill(s, 1, {"1", "홍대"});
        QCOMPARE(s.cell(2, 1), QStringLiteral("홍대"));
        QCOMPARE(s.cell(1, 0), QStringLiteral("No."));
    }

    void columnTextsInOrder()
    {
        GridStore s;
        // Two columns and three rows: the header and row 2 are written by setCell, row 1 by
        // fillRowUtf8.
        s.reset(2, 3);
        s.setCell(1, 0, QStringLiteral("h"));
        fill(s, 1, {"x"});
        s.setCell(1, 2, QStringLiteral("합"));
        QStringList seen;
        // forEachInColumn hands over column 1's UTF-8 bytes row by row, header first, however each
        // cell was written.
        s.forEachInColumn(1, [&](QByteArrayView utf8) { seen << QString::fromUtf8(utf8); });
        QCOMPARE(seen, (QStringList{"h", "x", "합"}));
    }
};

// Builds main without a QApplication, which these store tests run without.
QTEST_APPLESS_MAIN(TestGridStore)
#include "tst_gridstore.moc"

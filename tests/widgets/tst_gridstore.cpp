#include "widgets/GridStore.h"

#include <QtTest>

// The compact cell storage behind every grid: what goes in comes out, whichever
// way it was written, and emptying keeps the header.
class TestGridStore : public QObject
{
    Q_OBJECT

    static void fill(GridStore& s, int row, const QList<QByteArray>& texts)
    {
        std::vector<const char*> values;
        std::vector<std::size_t> lengths;
        for (const QByteArray& t : texts) {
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
        // A row too long for the compact offsets is kept aside, cell by cell.
        QTest::newRow("row over 64 KiB")
            << QList<QByteArray>{QByteArray(40000, 'a'), QString(10000, u'가').toUtf8(), "z"};
    }

    void cellsComeBackAsWritten()
    {
        QFETCH(QList<QByteArray>, texts);
        GridStore s;
        s.reset(5, 4);
        s.setCell(1, 0, QStringLiteral("No."));
        fill(s, 1, {"first"});
        fill(s, 2, texts);
        fill(s, 3, {"last", "row"});
        // Byte for byte: QString::fromUtf8 would drop a leading U+FEFF.
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(s.cell(1 + i, 2).toUtf8(), texts[i]);
        QCOMPARE(s.cell(0, 2), QString());
        QCOMPARE(s.cell(4, 2), QString());
        QCOMPARE(s.cell(1, 1), QStringLiteral("first"));
        QCOMPARE(s.cell(2, 3), QStringLiteral("row"));
        QCOMPARE(s.cell(1, 0), QStringLiteral("No."));
        QCOMPARE(s.cell(9, 9), QString());
    }

    void writingOverAFilledCell()
    {
        GridStore s;
        s.reset(3, 3);
        fill(s, 1, {"a", "b"});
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
        s.fillRowUtf8(1, 5, values, lengths, 1);
        QCOMPARE(s.cell(1, 2), QStringLiteral("x"));
        QCOMPARE(s.cell(2, 2), QStringLiteral("y"));
        QVERIFY(s.cell(2, 1).isEmpty());
    }

    void emptyingKeepsTheHeader()
    {
        GridStore s;
        s.reset(3, 1);
        fill(s, 0, {"No.", "사업장"});
        s.setCell(0, 0, QStringLiteral("box"));
        s.setRowCount(1000);
        for (int row = 1; row < 1000; ++row)
            fill(s, row, {QByteArray::number(row), "홍대"});
        s.setCheckBox(0, true, true);
        s.setAllCheckBoxes(true, true);
        s.setMarked(5, true);
        s.setCell(2, 999, QStringLiteral("합계"));
        s.clearBody();
        s.setRowCount(2);
        QCOMPARE(s.rowCount(), 2);
        QCOMPARE(s.cell(1, 0), QStringLiteral("No."));
        QCOMPARE(s.cell(2, 0), QStringLiteral("사업장"));
        QCOMPARE(s.cell(0, 0), QStringLiteral("box"));
        QVERIFY(s.cell(1, 1).isEmpty());
        QVERIFY(!s.hasCheckBox(1));
        QVERIFY(s.hasCheckBox(0));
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
        s.reset(2, 3);
        s.setCell(1, 0, QStringLiteral("h"));
        fill(s, 1, {"x"});
        s.setCell(1, 2, QStringLiteral("합"));
        QStringList seen;
        s.forEachInColumn(1, [&](QByteArrayView utf8) { seen << QString::fromUtf8(utf8); });
        QCOMPARE(seen, (QStringList{"h", "x", "합"}));
    }
};

QTEST_APPLESS_MAIN(TestGridStore)
#include "tst_gridstore.moc"

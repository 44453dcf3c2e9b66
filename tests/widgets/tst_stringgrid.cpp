#include "widgets/StringGrid.h"
#include "widgets/StringGridDelegate.h"

#include <QHeaderView>
#include <QtTest>

// How a grid's cells and header look and react: the model tells what a cell
// is, the grid's delegate and its header decide how that is drawn.
class TestStringGrid : public QObject
{
    Q_OBJECT

    // Four data rows under the header, each with an unticked box in column 0;
    // the header row gets one too.
    static void fill(StringGrid& grid)
    {
        grid.setCheckColumn(0);
        grid.setCell(1, 0, QStringLiteral("No."));
        grid.setCell(2, 0, QStringLiteral("사업장"));
        for (int row = 1; row < grid.rowCount(); ++row) {
            grid.setCell(1, row, QString::number(row));
            grid.setCell(2, row, QStringLiteral("강남 PC방"));
        }
        grid.addCheckBoxToAllRows(0, false);
    }

    // What the grid's own delegate makes of a cell before drawing it.
    static QStyleOptionViewItem look(StringGrid& grid, int row, int col)
    {
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.widget = &grid;
        option.font = grid.font();
        option.fontMetrics = QFontMetrics(option.font);
        auto* delegate = qobject_cast<StringGridDelegate*>(grid.itemDelegate());
        if (delegate)
            delegate->initStyleOption(&option, grid.model()->index(row, col));
        return option;
    }

    static QVariant headerBox(const StringGrid& grid, int section)
    {
        return grid.model()->headerData(section, Qt::Horizontal, Qt::CheckStateRole);
    }

    static void clickHeaderSection(StringGrid& grid, int section)
    {
        QHeaderView* header = grid.horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                   header->height() / 2));
    }

private slots:
    void currentCellIsBoldOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("expected");
        QTest::newRow("current cell") << true << 1 << 2 << true;
        QTest::newRow("same row, other column") << true << 1 << 1 << false;
        QTest::newRow("same column, other row") << true << 2 << 2 << false;
        QTest::newRow("switched off") << false << 1 << 2 << false;
    }

    void currentCellIsBoldOnlyWhenAsked()
    {
        QFETCH(bool, bold);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, expected);
        StringGrid grid(3, 5);
        fill(grid);
        grid.setSelectionBehavior(QAbstractItemView::SelectItems);
        grid.setBoldCurrentCell(bold);
        QCOMPARE(grid.boldCurrentCell(), bold);
        QVERIFY(qobject_cast<StringGridDelegate*>(grid.itemDelegate()));
        // Current without focus: the grid is not even shown.
        grid.setCurrentIndex(grid.model()->index(1, 2));
        const QStyleOptionViewItem option = look(grid, row, col);
        QCOMPARE(option.font.bold(), expected);
        QCOMPARE(option.font.family(), grid.font().family());
        QCOMPARE(option.font.pointSizeF(), grid.font().pointSizeF());
        QCOMPARE(option.fontMetrics.height(), QFontMetrics(option.font).height());
        // The model has no say in fonts.
        QVERIFY(!grid.model()->data(grid.model()->index(row, col), Qt::FontRole).isValid());
        // The bold moves with the current cell.
        grid.setCurrentIndex(grid.model()->index(3, 1));
        QVERIFY(!look(grid, 1, 2).font.bold());
        QCOMPARE(look(grid, 3, 1).font.bold(), bold);
    }

    void markedRowsAndTheFixedColumnTakeTheirColours_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("background"); // a QPalette role, -1: none
        QTest::addColumn<int>("text");
        // Row 2 of the grid (model row 1) is marked.
        const int none = -1;
        QTest::newRow("marked row")
            << true << 1 << 2 << int(QPalette::Highlight) << int(QPalette::HighlightedText);
        QTest::newRow("marked row in the fixed column")
            << true << 1 << 0 << int(QPalette::Highlight) << int(QPalette::HighlightedText);
        QTest::newRow("fixed column")
            << true << 0 << 0 << int(QPalette::Button) << int(QPalette::Text);
        QTest::newRow("plain cell") << true << 0 << 1 << none << int(QPalette::Text);
        QTest::newRow("first column not fixed") << false << 0 << 0 << none << int(QPalette::Text);
    }

    void markedRowsAndTheFixedColumnTakeTheirColours()
    {
        QFETCH(bool, fixed);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, background);
        QFETCH(int, text);
        StringGrid grid(3, 5);
        fill(grid);
        grid.setFixedFirstColumn(fixed);
        grid.setRowSelect(2, true);
        const QStyleOptionViewItem option = look(grid, row, col);
        const QPalette palette = grid.palette();
        QCOMPARE(option.backgroundBrush,
                 background < 0 ? QBrush() : palette.brush(QPalette::ColorRole(background)));
        QCOMPARE(option.palette.brush(QPalette::Text), palette.brush(QPalette::ColorRole(text)));
        // Unmarked again: drawn as any other cell of its column.
        grid.setRowSelect(2, false);
        const QBrush unmarked = fixed && col == 0 ? palette.brush(QPalette::Button) : QBrush();
        QCOMPARE(look(grid, 1, col).backgroundBrush, unmarked);
    }

    void headerBoxComesFromTheModel()
    {
        StringGrid grid(3, 5);
        grid.setCheckColumn(0);
        QVERIFY(!headerBox(grid, 0).isValid());
        grid.addCheckBox(0, 0, false);
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
        grid.setCheckBoxState(0, 0, true);
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Checked));
        QVERIFY(!headerBox(grid, 1).isValid());
        QVERIFY(!grid.model()->headerData(0, Qt::Vertical, Qt::CheckStateRole).isValid());
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString());
    }

    void headerBoxTicksEveryRow()
    {
        StringGrid grid(3, 5);
        fill(grid);
        const auto ticked = [&grid] {
            QList<bool> states;
            for (int row = 0; row < grid.rowCount(); ++row) {
                bool checked = false;
                states << (grid.getCheckBoxState(0, row, &checked) && checked);
            }
            return states;
        };
        // Only the box's own section reacts.
        clickHeaderSection(grid, 1);
        QCOMPARE(ticked(), QList<bool>(5, false));
        clickHeaderSection(grid, 0);
        QCOMPARE(ticked(), QList<bool>(5, true));
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Checked));
        clickHeaderSection(grid, 0);
        QCOMPARE(ticked(), QList<bool>(5, false));
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
    }

    void tickingABoxReportsItsGridRow()
    {
        StringGrid grid(3, 5);
        fill(grid);
        QSignalSpy clicks(&grid, &StringGrid::checkBoxClick);
        QVERIFY(grid.model()->setData(grid.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0), (QVariantList{0, 3, true}));
        bool checked = false;
        QVERIFY(grid.getCheckBoxState(0, 3, &checked) && checked);
    }
};

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"

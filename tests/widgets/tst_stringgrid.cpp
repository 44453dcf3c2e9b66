/*
 * Tests StringGrid, its model, its StringGridDelegate and its header over a GridStore. The grid's
 * row 0 is the horizontal header, and grid row n is model row n - 1. Some tests read what the
 * delegate would draw through look(), without showing the grid. Others show an EditableGrid in an
 * active window, send keys and clicks to whatever holds the focus, and read cells back with
 * cell(column, row). Check box tests tick through setData on the model, setCheckBoxState and
 * header clicks, and check that each route shows up in the others.
 */
#include "support/Composing.h"
#include "widgets/ColumnWidths.h"
#include "widgets/StringGrid.h"
#include "widgets/StringGridDelegate.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// An editable grid as the expense list has it (a fixed number column, cells
// edited in place, Tab from cell to cell), with a button after it, in an
// active window with the focus on the grid.
struct EditableGrid
{
    // Declared first, so it is built first. The layout then reparents grid and button into it, and
    // it deletes them when it goes.
    QWidget window;
    // Four columns and four grid rows: the header plus the three data rows that rows() reads.
    StringGrid* grid = new StringGrid(4, 4);
    QPushButton* after = new QPushButton(QStringLiteral("OK"));

    EditableGrid()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(after);
        grid->setFixedFirstColumn(true);
        grid->setCellsEditable(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
        grid->setTabKeyNavigation(true);
    }

    // The editor opens only with the focus, so the window must really be active before any key is
    // sent.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    // Takes a grid row; the model has no header row, so it uses row - 1.
    void setCurrent(int row, int col) { grid->setCurrentIndex(grid->model()->index(row - 1, col)); }

    // The grid's open editor, when it has the focus.
    QLineEdit* editor() const
    {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Item views parent their editors to the viewport, which tells the grid's editor apart
        // from any other line edit.
        return edit && edit->parentWidget() == grid->viewport() ? edit : nullptr;
    }

    // Editors shown in the grid, focused or not.
    int openEditors() const
    {
        int open = 0;
        // Counts by visibility, so an editor that exists but is hidden is not counted.
        for (QLineEdit* edit : grid->viewport()->findChildren<QLineEdit*>())
            open += edit->isVisible();
        return open;
    }

    // Rows 1 to 3 as "content|amount|remark".
    QStringList rows() const
    {
        QStringList r;
        for (int row = 1; row <= 3; ++row)
            r << QStringList{grid->cell(1, row), grid->cell(2, row), grid->cell(3, row)}.join(u'|');
        return r;
    }
};

// Counts the input method events that reach an object itself.
class InputMethodCounter : public QObject
{
public:
    int count = 0;

protected:
    // Sees only events sent to the filtered object itself, not those sent to its children, such as
    // the editor.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::InputMethod)
            ++count;
        // Never consumes the event, so counting changes nothing the grid does.
        return false;
    }
};

} // namespace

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
        // rowCount includes the header row, so a five-row grid gets data rows 1 to 4.
        for (int row = 1; row < grid.rowCount(); ++row) {
            grid.setCell(1, row, QString::number(row));
            grid.setCell(2, row, QStringLiteral("강남 PC방"));
        }
        grid.addCheckBoxToAllRows(0, false);
    }

    // What the grid's own delegate makes of a cell before drawing it.
    static QStyleOptionViewItem look(StringGrid& grid, int row, int col)
    {
        // Filled the way a view fills an option before painting: widget state, font and metrics
        // first, then the delegate's per-index settings. So a bold font or a colour can only come
        // from the delegate.
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.widget = &grid;
        option.font = grid.font();
        option.fontMetrics = QFontMetrics(option.font);
        auto* delegate = qobject_cast<StringGridDelegate*>(grid.itemDelegate());
        // With any other delegate, the option comes back without per-cell settings.
        if (delegate)
            delegate->initStyleOption(&option, grid.model()->index(row, col));
        return option;
    }

    static QVariant headerBox(const StringGrid& grid, int section)
    {
        // The header's box is read from the model's header data, not from the header widget.
        return grid.model()->headerData(section, Qt::Horizontal, Qt::CheckStateRole);
    }

    static void clickHeaderSection(StringGrid& grid, int section)
    {
        QHeaderView* header = grid.horizontalHeader();
        // Clicks the middle of the section, in header viewport coordinates.
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                   header->height() / 2));
    }

private slots:
    // A list measured while its rows were written is sized as a measure of
    // the whole grid afterwards sizes it: the header, every row and a total
    // row written cell by cell all count.
    void columnsMeasuredWhileFilledAsAfterwards_data()
    {
        QTest::addColumn<QList<QByteArrayList>>("rows");
        QTest::addColumn<QStringList>("totalRow");
        QTest::newRow("plain") << QList<QByteArrayList>{{"1", "ab"}, {"22", "abcdef"}, {"3", "x"}}
                               << QStringList{"", "합계"};
        QTest::newRow("hangul") << QList<QByteArrayList>{{"1", "강남 1호점 PC방"},
                                                         {"2", "홍대 멀티방"}}
                                << QStringList{"", "총"};
        QTest::newRow("header widest")
            << QList<QByteArrayList>{{"1", "x"}, {"2", "y"}} << QStringList{"", ""};
        QTest::newRow("total row widest") << QList<QByteArrayList>{{"1", "x"}, {"2", "y"}}
                                          << QStringList{"12345678901234567890", "매출합계"};
        // Texts whose characters take two UTF-16 units each; the measure taken on bytes and the
        // one taken on the grid's strings must still agree.
        QTest::newRow("outside the basic plane")
            << QList<QByteArrayList>{{"😍😍😍", "\xF0\xA0\x80\x80"}, {"1", "a😍b"}}
            << QStringList{"", ""};
        QTest::newRow("null and empty")
            << QList<QByteArrayList>{{QByteArray(), ""}, {"", QByteArray()}, {"WWW", "iii"}}
            << QStringList{"", ""};
        // At 70001 bytes this row is past 64 KiB, the form the store's own test keeps aside.
        QTest::newRow("row too long for the compact form")
            << QList<QByteArrayList>{{"1", QByteArray(70000, 'x')}, {"2", "y"}}
            << QStringList{"", ""};
    }

    void columnsMeasuredWhileFilledAsAfterwards()
    {
        QFETCH(QList<QByteArrayList>, rows);
        QFETCH(QStringList, totalRow);
        // Three columns and one row, the header; each data row is appended after the current last
        // one.
        StringGrid grid(3, 1);
        grid.setCheckColumn(0);
        grid.setCell(1, 0, QStringLiteral("No."));
        grid.setCell(2, 0, QStringLiteral("사업장 이름"));
        // Measures rows on the side as they are written, while the store is filled directly.
        ColumnWidths widths(grid);
        GridStore& cells = grid.store();
        for (const QByteArrayList& texts : rows) {
            const int row = cells.rowCount();
            cells.setRowCount(row + 1);
            const char* values[] = {texts[0].isNull() ? nullptr : texts[0].constData(),
                                    texts[1].isNull() ? nullptr : texts[1].constData()};
            const std::size_t lengths[] = {std::size_t(texts[0].size()),
                                           std::size_t(texts[1].size())};
            cells.fillRowUtf8(row, 1, values, lengths, 2);
            // Given the same arrays and first column as fillRowUtf8, so the measure sees exactly
            // the bytes stored.
            widths.measureRow(1, values, lengths, 2);
        }
        const int total = cells.rowCount();
        // The total row goes in by setCell after the fill, not through measureRow, yet the widths
        // must still match.
        grid.setCell(1, total, totalRow[0]);
        grid.setCell(2, total, totalRow[1]);
        grid.endFill();
        // Sizes once from the measure taken while filling and once, below, from the grid itself.
        // With 10 as padding, the two width lists must be equal.
        grid.autoSizeColumns(10, widths);
        QList<int> measuredWhileFilled;
        for (int col = 0; col < grid.colCount(); ++col)
            measuredWhileFilled << grid.columnWidth(col);
        grid.autoSizeColumns(10);
        QList<int> measuredAfterwards;
        for (int col = 0; col < grid.colCount(); ++col)
            measuredAfterwards << grid.columnWidth(col);
        QCOMPARE(measuredWhileFilled, measuredAfterwards);
        const QFontMetrics head(grid.horizontalHeader()->font());
        // The header is measured in the horizontal header's font, the total row in the grid's,
        // each plus the 10 of padding.
        QVERIFY(grid.columnWidth(2) >= head.horizontalAdvance(grid.cell(2, 0)) + 10);
        const QFontMetrics body(grid.font());
        QVERIFY(grid.columnWidth(1) >= body.horizontalAdvance(totalRow[0]) + 10);
    }

    // Emptied after a long list the grid takes a fresh row header: its rows
    // keep their height, the header its visibility, and the grid's rows
    // still follow the model.
    void rowsKeepTheirLookAfterALongList_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("headerShown");
        QTest::addColumn<int>("rowHeight");
        QTest::newRow("short list") << 100 << false << 0;
        QTest::newRow("long list") << 200000 << false << 0;
        QTest::newRow("long list, header shown, own height") << 200000 << true << 31;
    }

    void rowsKeepTheirLookAfterALongList()
    {
        QFETCH(int, rows);
        QFETCH(bool, headerShown);
        QFETCH(int, rowHeight);
        // Three columns and two grid rows; the store is then grown to rows + 1 to leave room for
        // the header.
        StringGrid grid(3, 2);
        grid.resize(300, 200);
        grid.verticalHeader()->setVisible(headerShown);
        if (rowHeight > 0) {
            grid.verticalHeader()->setMinimumSectionSize(rowHeight);
            grid.verticalHeader()->setDefaultSectionSize(rowHeight);
        }
        // Taken before any filling, so a height changed by the long list would show.
        const int height = grid.verticalHeader()->defaultSectionSize();
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        GridStore& cells = grid.store();
        cells.setRowCount(rows + 1);
        const char* values[] = {"1", "강남"};
        const std::size_t lengths[] = {1, 6};
        for (int row = 1; row <= rows; ++row)
            cells.fillRowUtf8(row, 1, values, lengths, 2);
        grid.endFill();
        // rows + 1 store rows show as rows model rows; the header is not a model row.
        QCOMPARE(grid.model()->rowCount(), rows);
        grid.clearNormalCells(3);
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.verticalHeader()->count(), 2);
        QCOMPARE(grid.verticalHeader()->isHidden(), !headerShown);
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), height);
        // True only when the case set its own height. With rowHeight 0, the minimum must not be 0
        // either.
        QCOMPARE(grid.verticalHeader()->minimumSectionSize() == rowHeight, rowHeight > 0);
        QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(grid.rowHeight(1), height);
        // Writing store row 2 after the clear must reach the grid, and rows must still be spaced
        // height apart.
        cells.fillRowUtf8(2, 1, values, lengths, 2);
        grid.endFill();
        QCOMPARE(grid.cell(2, 2), QStringLiteral("강남"));
        QCOMPARE(grid.rowViewportPosition(1) - grid.rowViewportPosition(0), height);
    }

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
        // Three columns and five grid rows, which are model rows 0 to 3.
        StringGrid grid(3, 5);
        fill(grid);
        grid.setSelectionBehavior(QAbstractItemView::SelectItems);
        grid.setBoldCurrentCell(bold);
        QCOMPARE(grid.boldCurrentCell(), bold);
        QVERIFY(qobject_cast<StringGridDelegate*>(grid.itemDelegate()));
        // Current without focus: the grid is not even shown.
        grid.setCurrentIndex(grid.model()->index(1, 2));
        // look() reads the delegate's option for the cell under test while model cell (1, 2) is
        // current.
        const QStyleOptionViewItem option = look(grid, row, col);
        QCOMPARE(option.font.bold(), expected);
        QCOMPARE(option.font.family(), grid.font().family());
        QCOMPARE(option.font.pointSizeF(), grid.font().pointSizeF());
        // The metrics must belong to the font actually used, bold or not, so text is measured as
        // it is drawn.
        QCOMPARE(option.fontMetrics.height(), QFontMetrics(option.font).height());
        // The model has no say in fonts.
        QVERIFY(!grid.model()->data(grid.model()->index(row, col), Qt::FontRole).isValid());
        // The bold moves with the current cell.
        grid.setCurrentIndex(grid.model()->index(3, 1));
        // After the move, the old cell loses its bold, and the new one gains it only when bold is
        // on.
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
        // setRowSelect takes a grid row, so 2 marks model row 1.
        grid.setRowSelect(2, true);
        const QStyleOptionViewItem option = look(grid, row, col);
        const QPalette palette = grid.palette();
        QCOMPARE(option.backgroundBrush,
                 background < 0 ? QBrush() : palette.brush(QPalette::ColorRole(background)));
        QCOMPARE(option.palette.brush(QPalette::Text), palette.brush(QPalette::ColorRole(text)));
        // Unmarked again: drawn as any other cell of its column.
        grid.setRowSelect(2, false);
        // Once unmarked, model row 1 looks like any cell of its column: Button in the fixed first
        // column, nothing elsewhere.
        const QBrush unmarked = fixed && col == 0 ? palette.brush(QPalette::Button) : QBrush();
        QCOMPARE(look(grid, 1, col).backgroundBrush, unmarked);
    }

    void headerBoxComesFromTheModel()
    {
        StringGrid grid(3, 5);
        grid.setCheckColumn(0);
        // There is no box until one is added to row 0, even with a check column set.
        QVERIFY(!headerBox(grid, 0).isValid());
        grid.addCheckBox(0, 0, false);
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
        grid.setCheckBoxState(0, 0, true);
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Checked));
        QVERIFY(!headerBox(grid, 1).isValid());
        // Only the horizontal header carries a box, and the box's section has no caption text.
        QVERIFY(!grid.model()->headerData(0, Qt::Vertical, Qt::CheckStateRole).isValid());
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString());
    }

    void headerBoxTicksEveryRow()
    {
        StringGrid grid(3, 5);
        fill(grid);
        // Reads every grid row, header included, so there are five entries for the five rows.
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
        // A click on section 0 ticks the header row and all four data rows; a second click clears
        // them.
        clickHeaderSection(grid, 0);
        QCOMPARE(ticked(), QList<bool>(5, true));
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Checked));
        clickHeaderSection(grid, 0);
        QCOMPARE(ticked(), QList<bool>(5, false));
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
    }

    // The header's box says whether every row is ticked, however the rows
    // came to be so; a click on it still ticks or clears them all.
    void headerBoxFollowsTheRows_data()
    {
        QTest::addColumn<bool>("byProgram");
        QTest::newRow("rows ticked by hand") << false;
        QTest::newRow("rows ticked by the program") << true;
    }

    void headerBoxFollowsTheRows()
    {
        QFETCH(bool, byProgram);
        StringGrid grid(3, 5);
        fill(grid);
        // Ticks either through setData on the model, which takes model row row - 1, or through
        // setCheckBoxState, which takes the grid row.
        const auto tick = [&](int row, bool state) {
            if (byProgram)
                grid.setCheckBoxState(0, row, state);
            else
                QVERIFY(grid.model()->setData(grid.model()->index(row - 1, 0),
                                              state ? Qt::Checked : Qt::Unchecked,
                                              Qt::CheckStateRole));
        };
        // Counts header notifications from just before the first click.
        QSignalSpy headerChanges(grid.model(), &QAbstractItemModel::headerDataChanged);
        clickHeaderSection(grid, 0);
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Checked));
        for (int row = 1; row < grid.rowCount(); ++row) {
            tick(row, false);
            // Clearing any one row already turns the header's box unchecked.
            QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
        }
        // One notification in all over the click and four unticks, so the unticks that leave the
        // header's state as it is send none.
        QCOMPARE(headerChanges.size(), 1);
        for (int row = 1; row < grid.rowCount(); ++row) {
            QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
            tick(row, true);
        }
        // Only the fourth tick, on the last row, turns the header's box checked, which adds the
        // second notification.
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Checked));
        QCOMPARE(headerChanges.size(), 2);
        // Ticked by hand or not, the next click clears every row.
        clickHeaderSection(grid, 0);
        QCOMPARE(headerBox(grid, 0).toInt(), int(Qt::Unchecked));
        bool checked = true;
        // Row 4, the last data row, was cleared by the header click.
        QVERIFY(grid.getCheckBoxState(0, 4, &checked) && !checked);
    }

    void editorOpensOnlyWithTheFocus()
    {
        EditableGrid g;
        g.grid->setCell(1, 1, QStringLiteral("water"));
        // Made current before the window shows, so no editor may open yet.
        g.setCurrent(1, 1);
        QCOMPARE(g.openEditors(), 0);
        QVERIFY(g.show());
        g.after->setFocus();
        // Current, but without the focus: an editor now would hold the grid
        // in its editing state with nothing to type into.
        g.setCurrent(1, 2);
        QCOMPARE(g.openEditors(), 0);
        g.setCurrent(1, 1);
        // Focus on the grid opens the current cell's editor, with its whole text selected and
        // placed over the cell.
        g.grid->setFocus();
        QLineEdit* edit = g.editor();
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("water"));
        QCOMPARE(edit->selectedText(), QStringLiteral("water"));
        QCOMPARE(g.grid->visualRect(g.grid->currentIndex()).center(), edit->geometry().center());
        // Leaving the grid keeps what was typed and closes the editor.
        QTest::keyClicks(edit, QStringLiteral("tea"));
        g.after->setFocus();
        QCOMPARE(g.grid->cell(1, 1), QStringLiteral("tea"));
        QCOMPARE(g.openEditors(), 0);
        // Back into the grid: the current cell opens again.
        g.grid->setFocus();
        QVERIFY(g.editor());
        QCOMPARE(g.editor()->selectedText(), QStringLiteral("tea"));
        // A grid that is not editable never opens one.
        g.grid->setCellsEditable(false);
        g.after->setFocus();
        g.grid->setFocus();
        QCOMPARE(g.openEditors(), 0);
    }

    void aClickOnTheOpenCellKeepsItsTextSelected()
    {
        EditableGrid g;
        g.grid->setCell(2, 1, QStringLiteral("100"));
        // Grid row 1, column 2 holds "100". The focus is set before showing, so the editor is open
        // once the window is active.
        g.setCurrent(1, 2);
        g.grid->setFocus();
        QVERIFY(g.show());
        QLineEdit* edit = g.editor();
        QVERIFY(edit);
        // A click, even a double click, on the cell: typing replaces its text.
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTest::mouseDClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QCOMPARE(edit->selectedText(), QStringLiteral("100"));
        QTest::keyClicks(edit, QStringLiteral("8000"));
        QCOMPARE(edit->text(), QStringLiteral("8000"));
        // Once the cell is clicked, a further click places the cursor.
        edit->selectAll();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QVERIFY(!edit->hasSelectedText());
    }

    void typing_data()
    {
        QTest::addColumn<QStringList>("before"); // rows 1 to 3
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("steps"); // text typed, or <Key>
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("currentRow"); // 0: the focus has left the grid
        QTest::addColumn<int>("currentCol");
        // Three rows with three empty cells each.
        const QStringList empty{"||", "||", "||"};
        QTest::newRow("typed at once, Tab from cell to cell")
            << empty << 1 << 1 << QStringList{"water", "<Tab>", "8000", "<Tab>", "box", "<Return>"}
            << QStringList{"water|8000|box", "||", "||"} << 1 << 3;
        QTest::newRow("typing replaces the cell's text")
            << QStringList{"tea|500|old", "||", "||"} << 1 << 3 << QStringList{"new", "<Return>"}
            << QStringList{"tea|500|new", "||", "||"} << 1 << 3;
        // "abc" is selected when the cell opens, and Right goes to column 2, where "5" is typed.
        // The first Left moves the cursor before "5", and the second leaves for column 1. There
        // "x" replaces the selected "abc".
        QTest::newRow("Right leaves at the end of the text, Left at its start")
            << QStringList{"abc||", "||", "||"} << 1 << 1
            << QStringList{"<Right>", "5", "<Left>", "<Left>", "x", "<Return>"}
            << QStringList{"x|5|", "||", "||"} << 1 << 1;
        QTest::newRow("Left inside the text stays in the cell")
            << empty << 1 << 2 << QStringList{"12", "<Left>", "3", "<Return>"}
            << QStringList{"|132|", "||", "||"} << 1 << 2;
        // "7" goes into row 1, and Down commits it and opens row 2 for "8". Down, Up and Up then
        // return to row 1, where "9" replaces the selected "7".
        QTest::newRow("Up and Down move between rows")
            << empty << 1 << 2
            << QStringList{"7", "<Down>", "8", "<Down>", "<Up>", "<Up>", "9", "<Return>"}
            << QStringList{"|9|", "|8|", "||"} << 1 << 2;
        // Escape restores "keep" before Tab moves on to column 2.
        QTest::newRow("Escape takes back what was typed")
            << QStringList{"keep||", "||", "||"} << 1 << 1
            << QStringList{"gone", "<Escape>", "<Tab>"} << QStringList{"keep||", "||", "||"} << 1
            << 2;
        // From row 2, column 1, Shift+Tab wraps to row 1, column 3, not to the fixed column 0.
        QTest::newRow("Shift+Tab passes over the number column")
            << empty << 2 << 1 << QStringList{"<Backtab>", "z", "<Return>"}
            << QStringList{"||z", "||", "||"} << 1 << 3;
        // currentRow 0 means the focus must end on the button with no editor open.
        QTest::newRow("Tab from the last cell leaves the grid")
            << empty << 3 << 3 << QStringList{"end", "<Tab>"} << QStringList{"||", "||", "||end"}
            << 0 << 0;
    }

    void typing()
    {
        QFETCH(QStringList, before);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, after);
        QFETCH(int, currentRow);
        QFETCH(int, currentCol);
        // Maps step names to keys; any other step is typed as text.
        static const QMap<QString, Qt::Key> keys{
            {"<Tab>", Qt::Key_Tab},       {"<Backtab>", Qt::Key_Backtab}, {"<Left>", Qt::Key_Left},
            {"<Right>", Qt::Key_Right},   {"<Up>", Qt::Key_Up},           {"<Down>", Qt::Key_Down},
            {"<Return>", Qt::Key_Return}, {"<Escape>", Qt::Key_Escape}};
        EditableGrid g;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                g.grid->setCell(c, r, before[r - 1].split(u'|')[c - 1]);
        g.setCurrent(row, col);
        g.grid->setFocus();
        QVERIFY(g.show());
        // Keys go where a person's keys go: to the focus widget.
        for (const QString& step : steps) {
            // Looked up afresh at each step, since a step can move the focus to another editor or
            // out of the grid.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (keys.contains(step))
                QTest::keyClick(focus, keys[step]);
            else
                QTest::keyClicks(focus, step);
        }
        // Enter commits once the editor has seen the key.
        QTRY_COMPARE(g.rows(), after);
        if (currentRow == 0) {
            QCOMPARE(QApplication::focusWidget(), g.after);
            QCOMPARE(g.openEditors(), 0);
            return;
        }
        // currentRow is a grid row, so its model row is currentRow - 1.
        QCOMPARE(g.grid->currentIndex(), g.grid->model()->index(currentRow - 1, currentCol));
        // The current cell is open again, its text selected for the next key.
        QVERIFY(g.editor());
        QCOMPARE(g.editor()->selectedText(), g.grid->cell(currentCol, currentRow));
    }

    void composedTextStartsTheEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QList<QStringList>>("syllables");
        QTest::addColumn<QString>("after");
        // Each inner list holds one syllable's successive forms, ending in the syllable itself.
        const QList<QStringList> water{{"ㅅ", "새", "생"}, {"ㅅ", "수"}};
        QTest::newRow("into an empty cell") << QString() << water << "생수";
        // The composed text must replace the cell's old text, just as typed keys do.
        QTest::newRow("replacing the cell's text") << "old remark" << water << "생수";
        QTest::newRow("one syllable")
            << QString() << QList<QStringList>{{"ㅁ", "무", "물"}} << "물";
    }

    void composedTextStartsTheEdit()
    {
        QFETCH(QString, before);
        QFETCH(QList<QStringList>, syllables);
        QFETCH(QString, after);
        EditableGrid g;
        g.grid->setCell(3, 2, before);
        g.setCurrent(2, 3);
        g.grid->setFocus();
        QVERIFY(g.show());
        // The editor holds the focus before the input method says anything.
        QVERIFY(g.editor());
        QCOMPARE(QGuiApplication::focusObject(), g.editor());
        InputMethodCounter onGrid;
        // Installed on the grid, it sees only what is sent to the grid itself. All of the
        // composition must go to the editor, so the count stays 0.
        g.grid->installEventFilter(&onGrid);
        composing::compose(syllables);
        QCOMPARE(onGrid.count, 0);
        // Return commits the editor, and QTRY_COMPARE waits until the cell holds the composed
        // text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(g.grid->cell(3, 2), after);
    }

    void tickingABoxReportsItsGridRow()
    {
        StringGrid grid(3, 5);
        fill(grid);
        QSignalSpy clicks(&grid, &StringGrid::checkBoxClick);
        // Ticks model row 2 through setData on the model.
        QVERIFY(grid.model()->setData(grid.model()->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(clicks.size(), 1);
        // The signal carries column 0, grid row 3 (model row 2 plus the header) and the new state.
        QCOMPARE(clicks.at(0), (QVariantList{0, 3, true}));
        bool checked = false;
        QVERIFY(grid.getCheckBoxState(0, 3, &checked) && checked);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"

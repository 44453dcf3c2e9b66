#pragma once

#include "widgets/GridStore.h"

#include <QAbstractTableModel>
#include <QTableView>

class ColumnWidths;
class QMenu;
class StringGridDelegate;

// Table model over a GridStore of its own: row 0 of the store is the header,
// the rows below it are the model's rows. No per-cell objects are ever made.
// It tells what a cell is (marked, fixed); how that looks is the delegate's.
class StringGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role
    {
        MarkedRole = Qt::UserRole, // bool: the cell's row is marked
        FixedRole                  // bool: the cell lies in the fixed first column
    };

    explicit StringGridModel(QObject* parent = nullptr);

    GridStore& store() { return m_store; }
    const GridStore& store() const { return m_store; }

    // Writes one cell (row 0: the header) and tells the views.
    void setCell(int col, int row, const QString& text);
    void setCheckColumn(int col);
    // The header's box reads ticked exactly when every row with a box is
    // ticked; call after a row's box changed to rowTicked.
    void headerFollowsRows(bool rowTicked);
    void setFixedFirstColumn(bool fixed);
    bool fixedFirstColumn() const { return m_fixedFirstColumn; }
    void setEditable(bool editable) { m_editable = editable; }
    bool editable() const { return m_editable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The header row's box comes as Qt::CheckStateRole of the check column.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void reload()
    {
        beginResetModel();
        endResetModel();
    }

signals:
    // A row's box was ticked or cleared through setData (row counted as in the store).
    void checkBoxToggled(int row, bool checked);

private:
    GridStore m_store;
    bool m_fixedFirstColumn = false;
    bool m_editable = false;
};

// Our string grid: cells addressed as (column, row) with row 0 the fixed
// header row, a check box column whose header box ticks all, row marks,
// whole-row selection, movable columns (visual only: cells stay bound to
// their data), clipboard copy and an optional popup menu.
class StringGrid : public QTableView
{
    Q_OBJECT
public:
    explicit StringGrid(int colCount, int rowCount, QWidget* parent = nullptr);

    int colCount() const { return store().colCount(); }
    int rowCount() const { return store().rowCount(); }
    void setRowCount(int rowCount);

    QString cell(int col, int row) const { return store().cell(col, row); }
    void setCell(int col, int row, const QString& text);

    // Check boxes (in the check column only).
    void setCheckColumn(int col);
    int checkColumn() const { return store().checkColumn(); }
    void addCheckBox(int col, int row, bool checked);
    void addCheckBoxToAllRows(int col, bool checked);
    // False when the cell has no check box; the state goes to *checked.
    bool getCheckBoxState(int col, int row, bool* checked) const;
    void setCheckBoxState(int col, int row, bool checked);

    // Row marks: marked rows are drawn as selected.
    void setRowSelect(int row, bool marked);
    bool rowSelect(int row) const { return store().isMarked(row); }

    // Empties every non-fixed cell and sets the row count.
    void clearNormalCells(int rowCount);

    // Fixed first column (not editable, drawn like the header, kept in place
    // when the other columns scroll sideways) and editing.
    void setFixedFirstColumn(bool fixed);
    bool fixedFirstColumn() const { return m_model->fixedFirstColumn(); }
    // An editable grid keeps its current cell's editor open, with the cell's
    // text selected, whenever it has the focus: whatever is typed goes to the
    // editor from its first key, a composing input method's included.
    void setCellsEditable(bool editable);
    bool cellsEditable() const { return m_model->editable(); }
    // edit(index) stays public beside the protected override.
    using QTableView::edit;

    // Draws the current cell in bold, so that it stands out in cell selection.
    void setBoldCurrentCell(bool bold);
    bool boldCurrentCell() const;

    // Dragging one column's width scales the other columns in proportion.
    void setProportionalColumnSizing(bool on);

    // Sizes each column to its widest text (header included) plus padding.
    void autoSizeColumns(int padding);
    // The same for a body whose rows were measured as they were written
    // with fillRowUtf8: only the cells written one by one (a total row, say)
    // are measured here. Texts written over measured rows are not taken back.
    void autoSizeColumns(int padding, ColumnWidths& bodyMeasured);

    void setPopupMenu(QMenu* menu);
    // The grid on which a popup menu was last opened.
    static StringGrid* popupGrid(const QMenu* menu);

    // Bulk filling: write rows with fillRowUtf8, then call endFill once.
    GridStore& store() { return m_model->store(); }
    const GridStore& store() const { return m_model->store(); }
    void endFill();

    // Copies the selected rows as tab-separated text.
    void copyToClipboard() const;

signals:
    void dblClickCell(int row, int col);
    void checkBoxClick(int col, int row, bool state);
    void keyDown(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    // Lays the view of the fixed column over the left edge of the cells.
    void placeFixedView();
    // Opens the editor of the current cell when the grid itself has the focus.
    void editCurrentCell();
    // Tab walks the cells of an editable grid; from its last cell (Shift+Tab:
    // its first) it leaves the grid instead of wrapping around inside it.
    bool atTabEdge(bool forward) const;
    void toggleAllFromHeader();
    // Makes `header` the row header: fixed rows, its clicks heard by the grid.
    void adoptRowHeader(QHeaderView* header, bool hidden);
    // Qt's header keeps the memory of every row it ever had: after a long
    // list the grid takes a fresh one with the same settings, and the old
    // one's memory goes back to the system.
    void renewRowHeader();
    static constexpr int longListRows = 65536;
    void applyWidths(const ColumnWidths& widths, int padding);

    StringGridModel* m_model;
    StringGridDelegate* m_delegate;
    QMenu* m_popup = nullptr;
    // Draws the fixed first column over the scrolling one; clicks pass through.
    QTableView* m_fixedView = nullptr;
    // While an editor closes, the focus passes through the grid on its way
    // to the next editor or control; no editor is opened in passing.
    bool m_closingEditor = false;
};

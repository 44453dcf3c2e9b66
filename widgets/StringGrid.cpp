/*
 * Presents a GridStore as a Qt table: store row 0 feeds the horizontal header and store row r is
 * model row r-1, so the public (column, row) API adds or drops one at each crossing. Cell writes
 * and check boxes go either through StringGridModel, which emits the matching change signals, or
 * straight into the store, followed by a repaint of the cells and the header. An optional second
 * QTableView shares the model and selection and is laid over the first column; placeFixedView
 * keeps its sizes and scroll position equal to the grid's. An editable grid reopens the current
 * cell's editor after focus-in, mouse releases and editor closes; edit() refuses such opens while
 * the grid lacks the focus or a button is held. Tab at the first or last cell leaves the grid
 * through moveFocusAlongChain.
 */
#include "widgets/StringGrid.h"

#include "widgets/CheckHeaderView.h"
#include "widgets/ColumnWidths.h"
#include "widgets/StringGridDelegate.h"
#include "widgets/TabChain.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void StringGridModel::setCell(int col, int row, const QString& text)
{
    // The store may add rows to reach the cell written; a new row count changes the model's shape,
    // which only a reset can announce, so a plain change signal is emitted only when the count
    // stayed the same.
    const int before = m_store.rowCount();
    m_store.setCell(col, row, text);
    if (m_store.rowCount() != before)
        reload();
    else if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

void StringGridModel::setCheckColumn(int col)
{
    // All sections are announced because the box can move away from any column; with no columns
    // the range 0..-1 would be invalid, so nothing is emitted.
    m_store.setCheckColumn(col);
    if (m_store.colCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_store.colCount() - 1);
}

void StringGridModel::setFixedFirstColumn(bool fixed)
{
    // Column 0 depends on this flag through FixedRole and flags(), so only that column is
    // repainted, and only if the model has cells to name.
    if (fixed == m_fixedFirstColumn)
        return;
    m_fixedFirstColumn = fixed;
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void StringGridModel::headerFollowsRows(bool rowTicked)
{
    if (!m_store.hasCheckBox(0))
        return;
    // A row just unticked settles it; a ticked one needs the others looked at.
    bool all = rowTicked;
    // Rows without a box do not count. With boxes on rows 1 to 3 and row 2 unticked, the loop
    // stops at row 2 with all false.
    for (int row = 1; all && row < m_store.rowCount(); ++row)
        all = !m_store.hasCheckBox(row) || m_store.isChecked(row);
    // Nothing is written or emitted when the header's box already agrees.
    if (all == m_store.isChecked(0))
        return;
    m_store.setCheckBox(0, true, all);
    emit headerDataChanged(Qt::Horizontal, m_store.checkColumn(), m_store.checkColumn());
}

int StringGridModel::rowCount(const QModelIndex& parent) const
{
    // Store row 0 is the header: 5 store rows give 4 model rows, and an empty store gives 0 rather
    // than -1. A valid parent means a child level, which a flat table lacks.
    return parent.isValid() ? 0 : std::max(m_store.rowCount() - 1, 0);
}

int StringGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_store.colCount();
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    // Model row 0 is store row 1.
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_store.cell(col, row);
    case Qt::CheckStateRole:
        // Cells without a box return an empty variant, so no indicator is drawn for them.
        if (col == m_store.checkColumn() && m_store.hasCheckBox(row))
            return m_store.isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case MarkedRole:
        return m_store.isMarked(row);
    case FixedRole:
        return col == 0 && m_fixedFirstColumn;
    default:
        return {};
    }
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return m_store.cell(section, 0);
    // The header row's box is shown only in the check column's section, as with the body rows.
    if (role == Qt::CheckStateRole && section == m_store.checkColumn() && m_store.hasCheckBox(0))
        return m_store.isChecked(0) ? Qt::Checked : Qt::Unchecked;
    return {};
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = index.column();
    if (col == m_store.checkColumn() && m_store.hasCheckBox(index.row() + 1))
        f |= Qt::ItemIsUserCheckable;
    // The fixed first column stays read-only even in an editable grid.
    if (m_editable && !(col == 0 && m_fixedFirstColumn))
        f |= Qt::ItemIsEditable;
    return f;
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int row = index.row() + 1;
    if (role == Qt::CheckStateRole) {
        if (!m_store.hasCheckBox(row))
            return false;
        // Any value other than Qt::Checked, PartiallyChecked included, clears the box.
        const bool state = value.toInt() == Qt::Checked;
        m_store.setCheckBox(row, true, state);
        // The row is repainted before the header catches up and before listeners hear of it, so a
        // slot reads the header's new state.
        emit dataChanged(index, index);
        headerFollowsRows(state);
        emit checkBoxToggled(row, state);
        return true;
    }
    if (role == Qt::EditRole) {
        // Edits write the store directly rather than through setCell, so an edit never resets the
        // model.
        m_store.setCell(index.column(), row, value.toString());
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

StringGrid::StringGrid(int colCount, int rowCount, QWidget* parent) : QTableView(parent)
{
    m_model = new StringGridModel(this);
    // At least one store row is kept, so the header row always exists.
    m_model->store().reset(colCount, std::max(rowCount, 1));
    connect(m_model, &StringGridModel::checkBoxToggled, this,
            [this](int row, bool state) { emit checkBoxClick(checkColumn(), row, state); });
    auto* header = new CheckHeaderView(this);
    setHorizontalHeader(header);
    connect(header, &CheckHeaderView::checkToggled, this, &StringGrid::toggleAllFromHeader);
    setModel(m_model);
    m_delegate = new StringGridDelegate(this);
    setItemDelegate(m_delegate);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(4);
    auto* rows = new QHeaderView(Qt::Vertical, this);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    adoptRowHeader(rows, true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No edits until setCellsEditable switches the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    // Tab leaves the grid for the next control, as in every other field.
    setTabKeyNavigation(false);
    // A click on a header or a scroll bar gives the grid the focus, but its
    // release goes to them: the grid hears of it to open its editor.
    for (QWidget* w : {horizontalHeader()->viewport(), static_cast<QWidget*>(horizontalScrollBar()),
                       static_cast<QWidget*>(verticalScrollBar())})
        w->installEventFilter(this);
}

void StringGrid::setRowCount(int rowCount)
{
    // Clamped to one so the header row survives; the reset lets the views pick up the new row
    // count.
    store().setRowCount(std::max(rowCount, 1));
    m_model->reload();
}

void StringGrid::setCell(int col, int row, const QString& text)
{
    m_model->setCell(col, row, text);
}

void StringGrid::setCheckColumn(int col)
{
    m_model->setCheckColumn(col);
}

void StringGrid::addCheckBox(int col, int row, bool checked)
{
    // Boxes live only in the check column; calls for other columns are ignored.
    if (col != store().checkColumn())
        return;
    // The store is written without model signals, so both viewports are repainted by hand; the
    // header's repaint shows a box on row 0. The header box does not follow here.
    store().setCheckBox(row, true, checked);
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void StringGrid::addCheckBoxToAllRows(int col, bool checked)
{
    if (col != store().checkColumn())
        return;
    store().setAllCheckBoxes(true, checked);
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

bool StringGrid::getCheckBoxState(int col, int row, bool* checked) const
{
    // On false, *checked is left as it was.
    if (col != store().checkColumn() || !store().hasCheckBox(row))
        return false;
    *checked = store().isChecked(row);
    return true;
}

void StringGrid::setCheckBoxState(int col, int row, bool checked)
{
    if (col != store().checkColumn() || !store().hasCheckBox(row))
        return;
    store().setCheckBox(row, true, checked);
    // Row 0 is the header's own box; only a body row's change makes the header follow the rows.
    if (row > 0)
        m_model->headerFollowsRows(checked);
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

void StringGrid::setRowSelect(int row, bool marked)
{
    store().setMarked(row, marked);
    viewport()->update();
}

void StringGrid::clearNormalCells(int rowCount)
{
    // Measured before clearing. 100000 rows cleared to 10 take a fresh row header; 100000 cleared
    // to 70000 do not.
    const bool longList = store().rowCount() > longListRows;
    store().clearBody();
    store().setRowCount(std::max(rowCount, 1));
    m_model->reload();
    if (longList && store().rowCount() <= longListRows)
        renewRowHeader();
}

void StringGrid::adoptRowHeader(QHeaderView* header, bool hidden)
{
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHidden(hidden);
    // The filter lets a release on the row header reopen the editor, as in eventFilter.
    header->viewport()->installEventFilter(this);
    setVerticalHeader(header);
}

void StringGrid::renewRowHeader()
{
    const QHeaderView* old = verticalHeader();
    auto* fresh = new QHeaderView(Qt::Vertical, this);
    // Only the section sizes and the hidden state are carried over to the new header.
    fresh->setMinimumSectionSize(old->minimumSectionSize());
    fresh->setDefaultSectionSize(old->defaultSectionSize());
    adoptRowHeader(fresh, old->isHidden());
    // Called after the new header is in place, so the old one no longer serves the view.
    GridStore::releaseMemory();
}

void StringGrid::setFixedFirstColumn(bool fixed)
{
    m_model->setFixedFirstColumn(fixed);
    // The overlay is made once; later calls only show or hide it.
    if (fixed && !m_fixedView) {
        // A second view of the same cells and selection that never scrolls
        // sideways; the grid's own first column slides underneath it.
        m_fixedView = new QTableView(this);
        m_fixedView->setModel(m_model);
        // With one selection model, a selected row is highlighted in both views at once.
        m_fixedView->setSelectionModel(selectionModel());
        // A delegate of its own: a shared one would send the grid's editors'
        // signals to this view too.
        m_fixedView->setItemDelegate(new StringGridDelegate(m_fixedView));
        m_fixedView->setFocusPolicy(Qt::NoFocus);
        // Mouse events go to the grid beneath, so clicks on the first column select and edit in
        // the grid itself.
        m_fixedView->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_fixedView->setFrameShape(QFrame::NoFrame);
        m_fixedView->setAutoScroll(false);
        m_fixedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_fixedView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_fixedView->verticalHeader()->hide();
        m_fixedView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Keeps the overlay drawn above the grid's cells.
        viewport()->stackUnder(m_fixedView);
        // Only the vertical position follows; the overlay never scrolls sideways.
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged,
                m_fixedView->verticalScrollBar(), &QAbstractSlider::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                &StringGrid::placeFixedView);
        connect(verticalHeader(), &QHeaderView::sectionResized, this, &StringGrid::placeFixedView);
    }
    if (m_fixedView) {
        m_fixedView->setVisible(fixed);
        placeFixedView();
    }
}

void StringGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFixedView();
}

void StringGrid::placeFixedView()
{
    // Nothing to place while the overlay is absent or hidden.
    if (!m_fixedView || !m_fixedView->isVisibleTo(this))
        return;
    QHeaderView* header = m_fixedView->horizontalHeader();
    header->setFont(horizontalHeader()->font());
    header->setFixedHeight(horizontalHeader()->height());
    header->setHidden(horizontalHeader()->isHidden());
    m_fixedView->setShowGrid(showGrid());
    m_fixedView->setColumnWidth(0, columnWidth(0));
    m_fixedView->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    m_fixedView->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // Each row is compared and only differing heights are set, so the cost grows with the row
    // count.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_fixedView->rowHeight(row) != rowHeight(row))
            m_fixedView->setRowHeight(row, rowHeight(row));
    // The overlay's header sits on the grid's header: with the viewport at y 30 and a 25 pixel
    // header, the overlay starts at 5 and reaches the viewport's bottom.
    const int top = viewport()->y() - (header->isHidden() ? 0 : header->height());
    m_fixedView->setGeometry(viewport()->x(), top, columnWidth(0),
                             viewport()->y() + viewport()->height() - top);
    m_fixedView->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void StringGrid::setProportionalColumnSizing(bool on)
{
    // The cast relies on the CheckHeaderView installed in the constructor still being the header.
    static_cast<CheckHeaderView*>(horizontalHeader())->setProportionalSizing(on);
}

void StringGrid::setCellsEditable(bool editable)
{
    m_model->setEditable(editable);
    // The editor is open before anything is typed: a composing input method
    // whose first key reached the grid instead would lose its syllable when
    // the editor opened and took the focus in the middle of it. So the
    // current cell opens whenever it changes, and whenever the grid gains
    // the focus (edit() holds both back until the grid truly has it). The
    // other triggers remain for a grid that has the focus without an editor,
    // e.g. on the fixed column. Not on a click of the selected cell: that
    // edit starts after the double click interval, selects the text typed
    // meanwhile and the next key replaces it ("8000" became "000").
    setEditTriggers(editable
                        ? QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    // Opens the current cell at once if the grid already has the focus.
    editCurrentCell();
}

void StringGrid::editCurrentCell()
{
    const QModelIndex current = currentIndex();
    // Only from NoState, so an editor already open or a drag in progress is not disturbed.
    if (current.isValid() && state() == NoState)
        edit(current, CurrentChanged, nullptr);
}

bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Only with the focus truly on the grid, in its active window: an editor
    // opened without it (say before the window is on screen) holds the grid
    // in its editing state with no editor to type into, and every key is
    // dropped until a click. Not while a mouse button is down either: a
    // press may go on to drag out a range of cells; the release opens it.
    if (trigger == CurrentChanged &&
        (!isVisible() || !hasFocus() || QGuiApplication::mouseButtons() != Qt::NoButton))
        return false;
    return QTableView::edit(index, trigger, event);
}

void StringGrid::setBoldCurrentCell(bool bold)
{
    m_delegate->setBoldCurrentCell(bold);
    viewport()->update();
}

bool StringGrid::boldCurrentCell() const
{
    return m_delegate->boldCurrentCell();
}

void StringGrid::endFill()
{
    m_model->reload();
}

void StringGrid::autoSizeColumns(int padding)
{
    ColumnWidths widths(*this);
    const GridStore& cells = store();
    for (int col = 0; col < cells.colCount(); ++col)
        cells.forEachInColumn(col, [&](QByteArrayView utf8) { widths.measure(col, utf8); });
    applyWidths(widths, padding);
}

void StringGrid::autoSizeColumns(int padding, ColumnWidths& bodyMeasured)
{
    store().forEachLooseCell(
        [&](int col, QByteArrayView utf8) { bodyMeasured.measure(col, utf8); });
    applyWidths(bodyMeasured, padding);
}

void StringGrid::applyWidths(const ColumnWidths& widths, int padding)
{
    // The check column is never narrower than the indicator plus an 8 pixel margin.
    const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + 8;
    for (int col = 0; col < colCount(); ++col) {
        int widest = widths.widest(col);
        if (col == checkColumn())
            widest = std::max(widest, boxWidth);
        setColumnWidth(col, widest + padding);
    }
}

void StringGrid::setPopupMenu(QMenu* menu)
{
    m_popup = menu;
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_popup)
            return;
        // The grid is stored on the menu, so one menu shared by several grids tells its slots
        // which grid opened it.
        m_popup->setProperty("telu_grid", QVariant::fromValue(static_cast<QObject*>(this)));
        m_popup->popup(viewport()->mapToGlobal(pos));
    });
}

StringGrid* StringGrid::popupGrid(const QMenu* menu)
{
    // Null when the menu was never opened by a StringGrid.
    return qobject_cast<StringGrid*>(menu->property("telu_grid").value<QObject*>());
}

void StringGrid::copyToClipboard() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row() + 1);
    // Selection order follows the clicks; sorting puts rows in their on-screen order.
    std::sort(rows.begin(), rows.end());
    const QHeaderView* h = horizontalHeader();
    QString text;
    for (int row : rows) {
        QStringList cells;
        for (int visual = 0; visual < store().colCount(); ++visual)
            cells << store().cell(h->logicalIndex(visual), row);
        text += cells.join(u'\t') + u'\n';
    }
    // With nothing selected, the clipboard is left alone.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool StringGrid::atTabEdge(bool forward) const
{
    const QModelIndex current = currentIndex();
    // Without Tab navigation, Tab never stops at an edge here.
    if (!tabKeyNavigation() || !current.isValid())
        return false;
    if (forward)
        return current.row() == model()->rowCount() - 1 &&
               current.column() == model()->columnCount() - 1;
    // Backward, the first cell is column 0, or column 1 when the fixed column is passed over.
    return current.row() == 0 && current.column() <= (fixedFirstColumn() ? 1 : 0);
}

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    // The fixed first column holds row numbers: Tab passes over it.
    if (fixedFirstColumn() && next.isValid() && next.column() == 0) {
        // Forward onto column 0 (wrapped from the last column) goes on to column 1; backward goes
        // to the previous row's last column, and on the first row the cursor stays put.
        if (action == MoveNext)
            next = next.siblingAtColumn(1);
        else if (action == MovePrevious && next.row() > 0)
            next = next.sibling(next.row() - 1, model()->columnCount() - 1);
        else if (action == MovePrevious)
            next = currentIndex();
    }
    return next;
}

void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    {
        // Restores the flag on leaving the block, the early return included, so focus passing
        // through the grid during the close opens nothing.
        const QScopedValueRollback closing(m_closingEditor, true);
        const bool next = hint == QAbstractItemDelegate::EditNextItem;
        if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && atTabEdge(next)) {
            // NoHint keeps Qt from moving to another cell before the focus leaves the grid.
            QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
            moveFocusAlongChain(window(), next);
            return;
        }
        QTableView::closeEditor(editor, hint);
    }
    // Enter and Escape leave the focus on the grid: the cell is open again.
    editCurrentCell();
}

void StringGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // No editor while a closing editor hands the focus back in passing.
    if (!m_closingEditor)
        editCurrentCell();
}

void StringGrid::keyPressEvent(QKeyEvent* event)
{
    // Emitted for every key first, even one that then leaves the grid.
    emit keyDown(event->key());
    const bool tab = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    const bool backtab = event->key() == Qt::Key_Backtab ||
                         (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if ((tab || backtab) && atTabEdge(tab)) {
        moveFocusAlongChain(window(), tab);
        return;
    }
    // Copy takes whole rows, except while an editor is open in an editable grid.
    if (event->matches(QKeySequence::Copy) && !(cellsEditable() && state() == EditingState)) {
        copyToClipboard();
        return;
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The index is read before the base class handles the click; the signal gives the store row
    // first and the column second.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit dblClickCell(index.row() + 1, index.column());
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    // After the release no button is down, so edit() no longer holds the current cell back.
    editCurrentCell();
}

bool StringGrid::eventFilter(QObject* watched, QEvent* event)
{
    // After the header or scroll bar has taken the release as its own.
    if (event->type() == QEvent::MouseButtonRelease && cellsEditable())
        QMetaObject::invokeMethod(
            this, [this] { editCurrentCell(); }, Qt::QueuedConnection);
    return QTableView::eventFilter(watched, event);
}

void StringGrid::toggleAllFromHeader()
{
    GridStore& cells = store();
    if (!cells.hasCheckBox(0))
        return;
    // Every boxed row, the header's row 0 included, takes the opposite of the header's state; the
    // rows are written in the store directly, so neither checkBoxToggled nor checkBoxClick is
    // emitted.
    const bool state = !cells.isChecked(0);
    for (int row = 0; row < cells.rowCount(); ++row)
        if (cells.hasCheckBox(row))
            cells.setCheckBox(row, true, state);
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

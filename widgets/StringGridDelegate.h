#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

// Draws the cells of a string grid from what its model says of them: marked
// rows as selected, the fixed first column like the header, and on request
// the view's current cell in bold so that it stands out in cell selection.
// In a cell's editor, Left at the start of its text and Right at its end
// (or with the whole text selected, as a cell opens) go on to the grid,
// which moves to the cell beside it; elsewhere they move the text cursor.
// The first click (or double click) on an editor whose whole text is
// selected keeps it selected, as a click on any cell does: typing then
// replaces the cell's text. Further clicks place the text cursor.
class StringGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setBoldCurrentCell(bool bold) { m_boldCurrentCell = bold; }
    bool boldCurrentCell() const { return m_boldCurrentCell; }

    // Public so that the look of a cell can be checked without painting it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    bool m_boldCurrentCell = false;
    // The editor whose first click was taken as a click on its cell.
    QPointer<QObject> m_clickedEditor;
};

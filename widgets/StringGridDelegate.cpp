#include "widgets/StringGridDelegate.h"

#include "widgets/StringGrid.h"

#include <QAbstractItemView>

void StringGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The option's palette is the view's, in the colour group of its state.
    if (index.data(StringGridModel::MarkedRole).toBool()) {
        option->backgroundBrush = option->palette.brush(QPalette::Highlight);
        option->palette.setBrush(QPalette::Text, option->palette.brush(QPalette::HighlightedText));
    } else if (index.data(StringGridModel::FixedRole).toBool()) {
        option->backgroundBrush = option->palette.brush(QPalette::Button);
    }
    if (!m_boldCurrentCell)
        return;
    // The view's current cell, focused or not: State_HasFocus comes only with focus.
    const auto* view = qobject_cast<const QAbstractItemView*>(option->widget);
    if (view && view->currentIndex() == index) {
        option->font.setBold(true);
        option->fontMetrics = QFontMetrics(option->font);
    }
}

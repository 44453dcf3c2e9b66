#include "widgets/StringGridDelegate.h"

#include "widgets/StringGrid.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Whether an arrow key leaves the editor's text at its side instead of
// moving the cursor within it.
bool leavesText(const QLineEdit& edit, const QKeyEvent& key)
{
    const bool left = key.key() == Qt::Key_Left;
    if ((!left && key.key() != Qt::Key_Right) || (key.modifiers() & ~Qt::KeypadModifier))
        return false;
    const qsizetype length = edit.text().size();
    if (edit.hasSelectedText())
        return edit.selectedText().size() == length;
    return edit.cursorPosition() == (left ? 0 : length);
}

} // namespace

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

bool StringGridDelegate::eventFilter(QObject* editor, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        auto* key = static_cast<QKeyEvent*>(event);
        if (edit && leavesText(*edit, *key)) {
            // Ignored, the key travels up to the grid.
            key->ignore();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

#include "widgets/StringGridDelegate.h"

#include "widgets/StringGrid.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool wholeTextSelected(const QLineEdit& edit)
{
    return edit.hasSelectedText() && edit.selectedText().size() == edit.text().size();
}

// Whether an arrow key leaves the editor's text at its side instead of
// moving the cursor within it.
bool leavesText(const QLineEdit& edit, const QKeyEvent& key)
{
    const bool left = key.key() == Qt::Key_Left;
    if ((!left && key.key() != Qt::Key_Right) || (key.modifiers() & ~Qt::KeypadModifier))
        return false;
    const qsizetype length = edit.text().size();
    if (edit.hasSelectedText())
        return wholeTextSelected(edit);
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
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (!edit)
        return QStyledItemDelegate::eventFilter(editor, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (leavesText(*edit, *static_cast<QKeyEvent*>(event))) {
            // Ignored, the key travels up to the grid.
            event->ignore();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (m_clickedEditor != editor && wholeTextSelected(*edit)) {
            m_clickedEditor = editor;
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (m_clickedEditor == editor && wholeTextSelected(*edit))
            return true;
        break;
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

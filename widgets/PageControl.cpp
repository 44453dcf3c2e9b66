/*
 * A tab widget whose tab bar is hidden and whose Ctrl+Tab page stepping is switched off.
 */
#include "widgets/PageControl.h"

#include <QKeyEvent>
#include <QTabBar>

PageControl::PageControl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
    tabBar()->hide();
}

void PageControl::keyPressEvent(QKeyEvent* event)
{
    const bool pageKey = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                         (event->modifiers() & Qt::ControlModifier);
    if (pageKey) {
        // Ignored, so the key goes on to the parent widget instead of changing pages.
        event->ignore();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

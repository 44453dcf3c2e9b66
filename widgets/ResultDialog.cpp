/*
 * Routes the close box and window-level Escape to result 2.
 */
#include "widgets/ResultDialog.h"

#include "widgets/TabChain.h"

#include <QKeyEvent>

void ResultDialog::FormKeyDown(int key)
{
    if (key == Qt::Key_Escape)
        done(2);
}

void ResultDialog::reject()
{
    done(2);
}

void ResultDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        QWidget* focus = focusWidget();
        if (!focus || focus == this)
            FormKeyDown(event->key());
        // Accepted even when a control holds the focus, so QDialog's own Escape handling, which
        // would reject, never runs.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ResultDialog::focusNextPrevChild(bool next)
{
    return moveFocusAlongChain(this, next);
}

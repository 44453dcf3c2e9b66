#include "widgets/TabChain.h"

#include <QWidget>

bool moveFocusAlongChain(QWidget* window, bool next)
{
    QWidget* start = window->focusWidget();
    if (!start)
        start = window;
    const auto step = [next](QWidget* w) {
        return next ? w->nextInFocusChain() : w->previousInFocusChain();
    };
    for (QWidget* w = step(start); w && w != start; w = step(w)) {
        // A control that hands its focus to another (the line edit inside a
        // combo or date field) is reached through that one.
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isVisibleTo(window) && w->isEnabled() && w->window() == window) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

/*
 * Places widgets at designed rectangles and enlarges them to their size hint when the hint is
 * bigger.
 */
#include "widgets/Placement.h"

#include <QLabel>

#include <algorithm>

void placeGrown(QWidget* w, int left, int top, int width, int height, bool growLeft)
{
    const QSize hint = w->sizeHint();
    const int grownWidth = std::max(width, hint.width());
    const int grownHeight = std::max(height, hint.height());
    // Example: designed 80×20, hint 100×24, growLeft: x = left − 20 and y = top − 2, so the right
    // edge and the centre line hold.
    const int x = growLeft ? left + width - grownWidth : left;
    w->setGeometry(x, top + (height - grownHeight) / 2, grownWidth, grownHeight);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int left, int top,
                  int width, int height)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeGrown(label, left, top, width, height, true);
    return label;
}

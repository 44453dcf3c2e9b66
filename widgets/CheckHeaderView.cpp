/*
 * Paints a check box in each header section whose model header data has a value for
 * Qt::CheckStateRole, and emits checkToggled when a press lands inside such a section. In
 * proportional mode it also scales the other columns when the user drags one. A press sets
 * m_userDrag and a release clears it, and scaleOthers acts only between them. m_scaling stops
 * scaleOthers from re-entering itself through the resizes it makes.
 */
#include "widgets/CheckHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

CheckHeaderView::CheckHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionResized, this, &CheckHeaderView::scaleOthers);
}

void CheckHeaderView::scaleOthers(int logical, int oldSize, int newSize)
{
    // Only the user's drag scales: the program sizes columns one by one.
    if (!m_proportional || !m_userDrag || m_scaling || oldSize <= 0)
        return;
    // Each resizeSection below emits sectionResized again, so without this flag every one of those
    // calls would rescale all the other columns once more.
    m_scaling = true;
    // Dragging a column from 100 to 150 gives a factor of 1.5, so an 80-wide column becomes int(80
    // * 1.5 + 0.5) = 120.
    const double factor = double(newSize) / double(oldSize);
    for (int i = 0; i < count(); ++i)
        if (i != logical)
            resizeSection(i, std::max(minimumSectionSize(), int(sectionSize(i) * factor + 0.5)));
    m_scaling = false;
}

QRect CheckHeaderView::boxRect(const QRect& section) const
{
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // Centres the indicator: in a 100-wide section a 13-wide box starts 43 pixels in.
    return QRect(section.x() + (section.width() - w) / 2, section.y() + (section.height() - h) / 2,
                 w, h);
}

QVariant CheckHeaderView::checkState(int logical) const
{
    // logicalIndexAt gives -1 outside any section, and an invalid QVariant means the section draws
    // no box.
    if (logical < 0 || !model())
        return {};
    return model()->headerData(logical, orientation(), Qt::CheckStateRole);
}

void CheckHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Saving and restoring keeps the base painting's pen and brush changes out of the box drawing.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const QVariant state = checkState(logicalIndex);
    if (!state.isValid())
        return;
    QStyleOptionButton option;
    option.rect = boxRect(rect);
    option.state = QStyle::State_Enabled |
                   (state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

void CheckHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    // From here on, resizes the program makes no longer scale the other columns.
    m_userDrag = false;
}

void CheckHeaderView::mousePressEvent(QMouseEvent* event)
{
    m_userDrag = true;
    const int logical = logicalIndexAt(event->position().toPoint());
    if (checkState(logical).isValid()) {
        // The box reacts inside the section, not on the edges that resize it.
        const QRect section(sectionViewportPosition(logical) + 3, 0, sectionSize(logical) - 6,
                            height());
        if (section.contains(event->position().toPoint())) {
            emit checkToggled();
            viewport()->update();
            // The base press handler is skipped, so the click goes no further than the box.
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

void CheckHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click on the header opens nothing; only the box reacts.
    mousePressEvent(event);
}

#include "widgets/CheckHeaderView.h"

#include "widgets/StringGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

CheckHeaderView::CheckHeaderView(StringGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionResized, this, &CheckHeaderView::scaleOthers);
}

void CheckHeaderView::scaleOthers(int logical, int oldSize, int newSize)
{
    // Only the user's drag scales: the program sizes columns one by one.
    if (!m_proportional || !m_userDrag || m_scaling || oldSize <= 0)
        return;
    m_scaling = true;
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
    return QRect(section.x() + (section.width() - w) / 2, section.y() + (section.height() - h) / 2,
                 w, h);
}

void CheckHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_section || !m_grid->store().hasCheckBox(0))
        return;
    QStyleOptionButton option;
    option.rect = boxRect(rect);
    option.state = QStyle::State_Enabled |
                   (m_grid->store().isChecked(0) ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

void CheckHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    m_userDrag = false;
}

void CheckHeaderView::mousePressEvent(QMouseEvent* event)
{
    m_userDrag = true;
    const int logical = logicalIndexAt(event->position().toPoint());
    if (logical >= 0 && logical == m_section && m_grid->store().hasCheckBox(0)) {
        // The box reacts inside the section, not on the edges that resize it.
        const QRect section(sectionViewportPosition(logical) + 3, 0, sectionSize(logical) - 6,
                            height());
        if (section.contains(event->position().toPoint())) {
            emit checkToggled();
            viewport()->update();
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

/*
 * Lays out groups top to bottom with 8-pixel margins and gaps, ahead of a trailing stretch that
 * keeps them packed at the top, and paints a top-to-bottom gradient behind them.
 */
#include "widgets/GroupBar.h"

#include "widgets/GroupBarGroup.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int groupBorder = 8;
}

GroupBar::GroupBar(QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(groupBorder, groupBorder, groupBorder, groupBorder);
    m_layout->setSpacing(groupBorder);
    m_layout->addStretch(1);
}

GroupBarGroup* GroupBar::addGroup(const QString& objectName, const QString& caption)
{
    auto* group = new GroupBarGroup(caption, this);
    group->setObjectName(objectName);
    // Inserted before the stretch, so the stretch stays last and groups keep the order they were
    // added in.
    m_layout->insertWidget(m_layout->count() - 1, group);
    return group;
}

void GroupBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, palette().color(QPalette::Button));
    gradient.setColorAt(1, palette().color(QPalette::Dark));
    painter.fillRect(rect(), gradient);
}

/*
 * Builds a group from a fixed-height header button over an items panel whose layout ends in a
 * stretch. Clicking the header toggles setOpened, which flips the arrow, recomputes the group's
 * fixed height in applyHeight and emits openedChanged. newItem inserts each item before the
 * stretch and routes its events through this group's filter.
 */
#include "widgets/GroupBarGroup.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int headerHeight = 24;
constexpr int itemHeight = 20;
} // namespace

GroupBarGroup::GroupBarGroup(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new QToolButton(this);
    m_header->setObjectName(QStringLiteral("groupHeader"));
    m_header->setText(caption);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setArrowType(Qt::DownArrow);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setFixedHeight(headerHeight);
    m_header->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_header);

    m_items = new QWidget(this);
    m_items->setObjectName(QStringLiteral("groupItems"));
    m_items->setAutoFillBackground(true);
    m_itemLayout = new QVBoxLayout(m_items);
    m_itemLayout->setContentsMargins(4, 4, 4, 4);
    m_itemLayout->setSpacing(0);
    m_itemLayout->addStretch(1);
    layout->addWidget(m_items);

    connect(m_header, &QToolButton::clicked, this, [this] { setOpened(!m_opened); });
    applyHeight();
}

QString GroupBarGroup::caption() const
{
    return m_header->text();
}

QToolButton* GroupBarGroup::newItem()
{
    auto* item = new QToolButton(m_items);
    item->setAutoRaise(true);
    item->setToolButtonStyle(Qt::ToolButtonTextOnly);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    item->setFixedHeight(itemHeight);
    item->setCursor(Qt::PointingHandCursor);
    // eventFilter below then swallows this item's tooltip events.
    item->installEventFilter(this);
    m_itemLayout->insertWidget(m_itemLayout->count() - 1, item);
    applyHeight();
    return item;
}

bool GroupBarGroup::eventFilter(QObject* watched, QEvent* event)
{
    // An item shows its caption already; the action's tooltip would only repeat it.
    if (event->type() == QEvent::ToolTip)
        return true;
    return QWidget::eventFilter(watched, event);
}

QToolButton* GroupBarGroup::addActionItem(QAction* action)
{
    QToolButton* item = newItem();
    item->setDefaultAction(action);
    return item;
}

QToolButton* GroupBarGroup::addItem(const QString& caption)
{
    QToolButton* item = newItem();
    item->setText(caption);
    return item;
}

void GroupBarGroup::setOpenHeight(int height)
{
    m_openHeight = height;
    applyHeight();
}

void GroupBarGroup::setOpened(bool opened)
{
    // An unchanged state emits no signal.
    if (opened == m_opened)
        return;
    m_opened = opened;
    m_header->setArrowType(opened ? Qt::DownArrow : Qt::RightArrow);
    applyHeight();
    emit openedChanged(opened);
}

void GroupBarGroup::applyHeight()
{
    m_items->setVisible(m_opened);
    if (!m_opened) {
        // When closed, the items panel is hidden and the group shrinks to its header.
        setFixedHeight(headerHeight);
        return;
    }
    // The stretch is the layout's last entry, not an item.
    const int itemCount = m_itemLayout->count() - 1;
    // Header, the items panel's 4-pixel top and bottom margins, and one row per item: three items
    // give 24 + 8 + 60 = 92. With none, one item's room stays, giving 52.
    const int natural = headerHeight + 8 + itemCount * itemHeight + (itemCount ? 0 : itemHeight);
    // A set open height wins over the natural one, even when smaller.
    setFixedHeight(m_openHeight > 0 ? m_openHeight : natural);
}

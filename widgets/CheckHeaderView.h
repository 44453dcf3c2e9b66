#pragma once

#include <QHeaderView>

// Horizontal header that draws a check box in each section whose header data
// has a Qt::CheckStateRole and reports a click on it; what the click ticks is
// up to whoever listens. With proportional sizing on, a column the user drags
// wider or narrower takes the others along in proportion.
class CheckHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CheckHeaderView(QWidget* parent = nullptr);
    void setProportionalSizing(bool on) { m_proportional = on; }

signals:
    void checkToggled();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect boxRect(const QRect& section) const;
    QVariant checkState(int logical) const;
    void scaleOthers(int logical, int oldSize, int newSize);
    bool m_proportional = false;
    bool m_userDrag = false; // a mouse button is down on the header
    bool m_scaling = false;
};

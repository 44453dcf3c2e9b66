#pragma once

#include <QHeaderView>

class StringGrid;

// Horizontal header of a StringGrid: draws the header row's check box in the
// check column and reports a click on it. With proportional sizing on, a
// column the user drags wider or narrower takes the others along in proportion.
class CheckHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CheckHeaderView(StringGrid* grid);
    void setCheckSection(int section) { m_section = section; }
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
    void scaleOthers(int logical, int oldSize, int newSize);
    StringGrid* m_grid;
    int m_section = -1;
    bool m_proportional = false;
    bool m_userDrag = false; // a mouse button is down on the header
    bool m_scaling = false;
};

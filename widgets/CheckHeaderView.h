#pragma once

#include <QHeaderView>

class StringGrid;

// Horizontal header of a StringGrid: draws the header row's check box in the
// check column and reports a click on it.
class CheckHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CheckHeaderView(StringGrid* grid);
    void setCheckSection(int section) { m_section = section; }

signals:
    void checkToggled();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QRect boxRect(const QRect& section) const;
    StringGrid* m_grid;
    int m_section = -1;
};

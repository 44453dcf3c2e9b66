#pragma once

#include <QWidget>

class GroupBarGroup;
class QVBoxLayout;

// A column of collapsible groups, top to bottom, drawn over a vertical
// gradient from the button face colour to the button shadow colour.
class GroupBar : public QWidget
{
    Q_OBJECT
public:
    explicit GroupBar(QWidget* parent = nullptr);

    GroupBarGroup* addGroup(const QString& objectName, const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

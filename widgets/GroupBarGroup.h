#pragma once

#include <QWidget>

class QAction;
class QToolButton;
class QVBoxLayout;

// One group of a group bar: a header button that opens and closes the group,
// and its items below. An item bound to an action takes the action's caption
// and enabled state and runs the action when chosen. A disabled group cannot
// be opened or closed.
class GroupBarGroup : public QWidget
{
    Q_OBJECT
public:
    explicit GroupBarGroup(const QString& caption, QWidget* parent = nullptr);

    QString caption() const;

    QToolButton* addActionItem(QAction* action);
    // An item bound to no action: choosing it does nothing.
    QToolButton* addItem(const QString& caption);

    // Height of the whole open group; 0 lets the items decide.
    void setOpenHeight(int height);
    int openHeight() const { return m_openHeight; }

    bool isOpened() const { return m_opened; }
    void setOpened(bool opened);

    QToolButton* header() const { return m_header; }

signals:
    void openedChanged(bool opened);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* newItem();
    void applyHeight();

    QToolButton* m_header;
    QWidget* m_items;
    QVBoxLayout* m_itemLayout;
    int m_openHeight = 0;
    bool m_opened = true;
};

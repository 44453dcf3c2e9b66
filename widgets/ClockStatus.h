#pragma once

#include <QLabel>
#include <QTimer>

// A status bar pane showing the current date and time. It looks at the clock
// twice a second and repaints only when the shown text changes.
class ClockStatus : public QLabel
{
    Q_OBJECT
public:
    explicit ClockStatus(QWidget* parent = nullptr);

    static QString format() { return QStringLiteral("yyyy-MM-dd HH:mm:ss"); }

private:
    void tick();

    QTimer m_timer;
};

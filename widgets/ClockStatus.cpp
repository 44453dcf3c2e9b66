/*
 * Shows the local date and time in format(), checked on every 500 ms timeout and once at
 * construction.
 */
#include "widgets/ClockStatus.h"

#include <QDateTime>

ClockStatus::ClockStatus(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &ClockStatus::tick);
    m_timer.start();
    tick();
}

void ClockStatus::tick()
{
    const QString now = QDateTime::currentDateTime().toString(format());
    if (now != text())
        setText(now);
}

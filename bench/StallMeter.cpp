/*
 * A precise repeating timer calls tick(), which keeps the widest gap between successive ticks and
 * when it ended; start() resets that state, and stop() closes the final gap.
 */
#include "StallMeter.h"

#include <QEventLoop>

StallMeter::StallMeter(int intervalMs)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &StallMeter::tick);
}

void StallMeter::start()
{
    m_lastNs = m_longestNs = m_longestEndNs = 0;
    m_ticks = 0;
    m_clock.start();
    m_timer.start();
}

void StallMeter::stop()
{
    tick();
    // The closing tick from stop() is no timer tick, so it is not counted.
    --m_ticks;
    m_timer.stop();
}

void StallMeter::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    if (now - m_lastNs > m_longestNs) {
        m_longestNs = now - m_lastNs;
        m_longestEndNs = now;
    }
    m_lastNs = now;
    ++m_ticks;
}

void StallMeter::runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest stretch in which the event loop of this thread ran none of its
// timers: a timer asks for a tick every few milliseconds, and the largest gap
// between two ticks is the longest time the window could neither paint nor
// take input. The work measured runs on the same thread.
class StallMeter : public QObject
{
public:
    explicit StallMeter(int intervalMs = 5);

    void start();
    // Ends the measure; the stretch since the last tick counts as a gap too.
    void stop();

    double longestMs() const { return double(m_longestNs) / 1e6; }
    // When the longest gap ended, counted from start().
    double longestEndedAtMs() const { return double(m_longestEndNs) / 1e6; }
    int ticks() const { return m_ticks; }

    // Runs this thread's event loop for `ms`: what the work left to do
    // (painting the list it filled) happens there, and so do the next ticks.
    static void runFor(int ms);

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestEndNs = 0;
    int m_ticks = 0;
};

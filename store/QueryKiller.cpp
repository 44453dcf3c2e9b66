/*
 * Stops a running statement by opening a second connection and sending KILL QUERY, all without
 * blocking. step() is a small state machine (Idle, Connecting, Killing) that calls the client
 * library's non-blocking start and continue functions. watch() sets up socket notifiers and the
 * library's timer, and these call step() again with the ready bits. finish() runs when the kill is
 * done, when a step fails or when the 2 s deadline fires; it drains any call still under way,
 * stops every signal source and schedules deletion, and the destructor closes the handle.
 */
#include "store/QueryKiller.h"

#include "store/ServerWait.h"

#include <QSocketNotifier>
#include <mysql.h>

namespace store {

namespace {
// Bounds the whole kill, and also serves as the connect time-out: 2000/1000 = 2 s.
constexpr int boundMs = 2000;
}

void QueryKiller::start(const async::ConnectTarget& target, unsigned long threadId)
{
    // Nobody keeps this pointer: the object frees itself through finish().
    auto* killer = new QueryKiller(target, threadId);
    killer->step(0);
}

QueryKiller::QueryKiller(const async::ConnectTarget& target, unsigned long threadId)
    : m_target(target), m_kill("KILL QUERY " + QByteArray::number(qulonglong(threadId)))
{
    m_target.database.clear();
    m_deadline.setSingleShot(true);
    // Fires finish() after the bound, whatever stage is running.
    connect(&m_deadline, &QTimer::timeout, this, &QueryKiller::finish);
    m_deadline.start(boundMs);
    m_libraryTimer.setSingleShot(true);
    // Tells the current call that the library's own time-out passed.
    connect(&m_libraryTimer, &QTimer::timeout, this, [this] { step(MYSQL_WAIT_TIMEOUT); });
}

QueryKiller::~QueryKiller()
{
    // The notifiers go before the handle is closed, so none is left watching a closed socket.
    for (auto& notifier : m_notifiers)
        notifier.reset();
    if (m_handle)
        mysql_close(m_handle);
}

void QueryKiller::step(int ready)
{
    // After finish(), queued steps and timer calls that arrive late do nothing.
    if (m_done)
        return;
    // A call is about to run; watch() sets the flag again if the call waits.
    m_pending = false;
    int status = 0;
    MYSQL* connected = nullptr;
    switch (m_stage) {
    case Stage::Idle: {
        m_handle = mysql_init(nullptr);
        if (!m_handle)
            return finish();
        unsigned int timeout = boundMs / 1000;
        mysql_optionsv(m_handle, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
        mysql_optionsv(m_handle, MYSQL_OPT_NONBLOCK, nullptr);
        // The same link as the connection whose statement it stops: its
        // account's password never travels in plain text either.
        tls::apply(m_handle, m_target.tls);
        m_stage = Stage::Connecting;
        status = mysql_real_connect_start(&connected, m_handle, m_target.host.constData(),
                                          m_target.user.constData(), m_target.password.constData(),
                                          nullptr, m_target.port, nullptr, 0);
        break;
    }
    case Stage::Connecting:
        status = mysql_real_connect_cont(&connected, m_handle, ready);
        break;
    case Stage::Killing:
        status = mysql_real_query_cont(&m_ret, m_handle, ready);
        break;
    }
    // Non-zero means the call waits on its socket for the returned bits.
    if (status != 0)
        return watch(status);
    // Reached with status 0: a connect that failed (no handle back) or a kill that ended, whatever
    // its result; either way the work is over.
    if (m_stage != Stage::Connecting || !connected)
        return finish();
    tls::keepNonBlocking(m_handle);
    m_stage = Stage::Killing;
    status =
        mysql_real_query_start(&m_ret, m_handle, m_kill.constData(), (unsigned long)m_kill.size());
    if (status != 0)
        return watch(status);
    finish();
}

void QueryKiller::watch(int status)
{
    m_pending = true;
    m_notifiers = wait::notifiersFor(m_handle, status, this, [this](int bit) {
        // All notifiers are disabled so one readiness is not reported twice before the queued step
        // runs.
        for (auto& notifier : m_notifiers)
            if (notifier)
                notifier->setEnabled(false);
        m_libraryTimer.stop();
        // The stage's _cont call may set up new notifiers: not from inside a
        // notifier's own signal.
        QMetaObject::invokeMethod(
            this, [this, bit] { step(bit); }, Qt::QueuedConnection);
    });
    // The timer runs only when the library asked for a time-out; otherwise an earlier one is
    // stopped.
    if (status & MYSQL_WAIT_TIMEOUT)
        m_libraryTimer.start(int(mysql_get_timeout_value_ms(m_handle)));
    else
        m_libraryTimer.stop();
}

void QueryKiller::finish()
{
    // A call still under way is run to its end on a shut socket, so that the
    // handle can be closed safely.
    if (!m_done && m_handle && m_pending) {
        wait::shutSocket(m_handle);
        MYSQL* connected = nullptr;
        // At most 64 turns, each told that everything is ready; on a shut socket the call fails
        // and returns 0.
        for (int turn = 0, status = 1; status != 0 && turn < 64; ++turn)
            status = m_stage == Stage::Connecting
                         ? mysql_real_connect_cont(&connected, m_handle, wait::everythingReady)
                         : mysql_real_query_cont(&m_ret, m_handle, wait::everythingReady);
    }
    m_done = true;
    m_deadline.stop();
    m_libraryTimer.stop();
    for (auto& notifier : m_notifiers)
        if (notifier)
            notifier->setEnabled(false);
    // deleteLater rather than delete, since finish() may be running inside a signal of this
    // object's own timer.
    deleteLater();
}

} // namespace store

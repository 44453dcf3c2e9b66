/*
 * Waits on the server through local event loops, keeping per-thread state. g_loop is the loop
 * currently running, g_cancelled the user's cancel, g_waiting whether a wait runs, and
 * g_lastBreath when the window last got its turn. forSocket() builds socket notifiers and a
 * library timer around a loop and hands it to until(), which runs loops, checks the cancel and
 * applies the bound. cancel() and viewChanged() quit the running loop so until() checks its
 * conditions and input mode again. breathe() gives the window turns during long stretches that
 * never wait on a socket.
 */
#include "store/ServerWait.h"

#include "store/Failure.h"
#include "store/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <errmsg.h>
#include <functional>
#include <mysql.h>
#include <optional>
#include <sys/socket.h>

namespace store {

namespace {

// The program waits on its server from its user-interface thread only; a
// test's or benchmark's competing writer on a thread of its own waits there
// with its own state, and never shows the view.
WaitView* g_view = nullptr;
// The loop until() is running; cancel() and viewChanged() quit it.
thread_local QEventLoop* g_loop = nullptr;
thread_local bool g_cancelled = false;
thread_local bool g_waiting = false;
// Restarted after every socket wait and every breath, so breathe() measures 40 ms from whichever
// came last.
thread_local QElapsedTimer g_lastBreath;

WaitView* viewHere()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Only the application's main thread gets the view; other threads get nullptr, so their waits
    // keep input excluded and report no progress.
    return app && app->thread() == QThread::currentThread() ? g_view : nullptr;
}

[[noreturn]] void raiseCancelled()
{
    // Cleared before throwing, so the next wait does not end on the same press.
    g_cancelled = false;
    throw Failure(QStringLiteral("사용자가 취소했습니다."), wait::cancelledCode);
}

} // namespace

void setWaitView(WaitView* view)
{
    g_view = view;
}

WaitView* waitView()
{
    return viewHere();
}

namespace wait {

std::array<std::unique_ptr<QSocketNotifier>, 3>
notifiersFor(st_mysql* h, int status, QObject* context, const std::function<void(int)>& activated)
{
    const auto socket = qintptr(mysql_get_socket(h));
    const struct
    {
        int bit;
        QSocketNotifier::Type type;
    } kinds[] = {{MYSQL_WAIT_READ, QSocketNotifier::Read},
                 {MYSQL_WAIT_WRITE, QSocketNotifier::Write},
                 {MYSQL_WAIT_EXCEPT, QSocketNotifier::Exception}};
    std::array<std::unique_ptr<QSocketNotifier>, 3> notifiers;
    for (std::size_t i = 0; i < notifiers.size(); ++i) {
        // A notifier is made only for each bit the call asks for; the other slots stay null.
        if (!(status & kinds[i].bit))
            continue;
        notifiers[i] = std::make_unique<QSocketNotifier>(socket, kinds[i].type);
        const int bit = kinds[i].bit;
        // The context object is the receiver, so Qt drops the connection when the context is
        // destroyed.
        QObject::connect(notifiers[i].get(), &QSocketNotifier::activated, context,
                         [activated, bit] { activated(bit); });
    }
    return notifiers;
}

int forSocket(st_mysql* h, int status, int silenceMs)
{
    QEventLoop loop;
    int ready = 0;
    const auto notifiers = notifiersFor(h, status, &loop, [&ready, &loop](int bit) {
        ready |= bit;
        loop.quit();
    });
    QTimer libraryTimer;
    libraryTimer.setSingleShot(true);
    if (status & MYSQL_WAIT_TIMEOUT) {
        QObject::connect(&libraryTimer, &QTimer::timeout, &loop, [&ready, &loop] {
            ready |= MYSQL_WAIT_TIMEOUT;
            loop.quit();
        });
        libraryTimer.start(int(mysql_get_timeout_value_ms(h)));
    }
    // The library's own time-out, when it has one, bounds the wait instead.
    const int bound = status & MYSQL_WAIT_TIMEOUT ? 0 : silenceMs;
    const bool answered = until(
        loop, [&ready] { return ready != 0; }, bound);
    g_lastBreath.start();
    // For example, 30000 ms reads as 30 seconds. The code CR_SERVER_LOST makes
    // Failure::connectionLost() true, and Query::abandon() then cuts the socket.
    if (!answered)
        throw Failure(QStringLiteral("서버가 %1초 동안 응답하지 않아 연결을 끊었습니다. 서버나 "
                                     "네트워크 상태를 확인한 뒤 다시 시도해 주세요.")
                          .arg(silenceMs / 1000),
                      CR_SERVER_LOST);
    return ready;
}

void shutSocket(st_mysql* h)
{
    ::shutdown(int(mysql_get_socket(h)), SHUT_RDWR);
}

void breathe(qint64 rows)
{
    // The first call only starts the clock.
    if (!g_lastBreath.isValid()) {
        g_lastBreath.start();
        return;
    }
    if (g_lastBreath.elapsed() < 40)
        return;
    if (WaitView* view = viewHere())
        view->waitProgress(rows);
    // Set during processEvents, so a statement that an event handler starts is refused.
    g_waiting = true;
    QCoreApplication::processEvents(viewHere() && viewHere()->takesInput()
                                        ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
    g_waiting = false;
    g_lastBreath.start();
    // A cancel pressed during processEvents is raised here.
    if (g_cancelled)
        raiseCancelled();
}

void pause(int ms)
{
    QEventLoop loop;
    // done() is never true, so this returns only after ms, or raises on a cancel.
    until(
        loop, [] { return false; }, ms);
}

bool until(QEventLoop& loop, const std::function<bool()>& done, int boundMs)
{
    // Nesting is refused: a second wait would run its loop inside the first.
    refuseInsideWait();
    if (g_cancelled)
        raiseCancelled();
    g_waiting = true;
    QTimer bound;
    bound.setSingleShot(true);
    bool expired = false;
    QObject::connect(&bound, &QTimer::timeout, &loop, [&expired, &loop] {
        expired = true;
        loop.quit();
    });
    if (boundMs > 0)
        bound.start(boundMs);
    // The outer loop pointer is restored afterwards, so g_loop names a loop only while that loop
    // runs.
    QEventLoop* outer = g_loop;
    g_loop = &loop;
    // exec() returns each time a signal quits the loop; the conditions are checked again, and the
    // input mode is chosen again after viewChanged().
    while (!done() && !expired && !g_cancelled) {
        const bool input = viewHere() && viewHere()->takesInput();
        loop.exec(input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    g_loop = outer;
    g_waiting = false;
    if (g_cancelled)
        raiseCancelled();
    // done() is read after the loop, so a result that arrived just as the bound expired still
    // counts.
    return done();
}

void resolve(const QString& host, int boundMs)
{
    // A literal address parses to a non-null QHostAddress and needs no lookup.
    if (!QHostAddress(host).isNull())
        return;
    QEventLoop loop;
    std::optional<QHostInfo> found;
    const int lookup = QHostInfo::lookupHost(host, &loop, [&](const QHostInfo& info) {
        found = info;
        loop.quit();
    });
    bool answered = false;
    try {
        answered = until(
            loop, [&] { return found.has_value(); }, boundMs);
    } catch (const Failure&) {
        // The pending lookup is aborted before the cancel is rethrown.
        QHostInfo::abortHostLookup(lookup);
        throw;
    }
    if (!answered) {
        QHostInfo::abortHostLookup(lookup);
        throw Failure(
            QStringLiteral("서버 이름 %1의 주소를 %2초 안에 알아내지 못했습니다. 네트워크와 "
                           "DNS 설정을 확인해 주세요.")
                .arg(host)
                .arg(boundMs / 1000),
            CR_UNKNOWN_HOST);
    }
    // An answer can come back with an error, or with no addresses at all; both are treated as a
    // name not found.
    if (found->error() != QHostInfo::NoError || found->addresses().isEmpty())
        throw Failure(QStringLiteral("서버 이름 %1을(를) 찾을 수 없습니다. 설정의 host가 맞는지 "
                                     "확인해 주세요.\n(%2)")
                          .arg(host, found->errorString()),
                      CR_UNKNOWN_HOST);
}

void viewChanged()
{
    if (g_loop)
        g_loop->quit();
}

void cancel()
{
    g_cancelled = true;
    if (g_loop)
        g_loop->quit();
}

void resetCancel()
{
    g_cancelled = false;
}

bool waiting()
{
    return g_waiting;
}

void refuseInsideWait()
{
    if (g_waiting)
        throw Failure(QStringLiteral("서버의 응답을 기다리는 중에는 다른 작업을 할 수 없습니다."));
}

int statementSilenceMs()
{
    // The setting is in seconds, so 30 gives 30000 ms.
    return settings().timeout * 1000;
}

} // namespace wait

} // namespace store

#pragma once

#include <QSocketNotifier>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

class QEventLoop;

struct st_mysql;

// Waiting on the server without freezing the window. Every connect and
// statement runs through Connector/C's non-blocking calls; while a call waits
// for its socket, a local event loop runs, so the window keeps painting and
// its clock keeps ticking. No second thread, one wait at a time.
//
// Until the view shows itself the user's input is held back (it is delivered
// after the wait, as a program that blocks would take it); once it shows, it
// takes the input alone and offers 취소.
namespace store {

// What the user sees during a wait: the program installs one; the layer
// knows nothing of widgets.
class WaitView
{
public:
    virtual ~WaitView() = default;
    // The outermost BusyScope began or ended. The view decides when to show.
    virtual void waitStarted(const QString& activity) = 0;
    virtual void waitEnded() = 0;
    // Rows received so far by the statement that runs.
    virtual void waitProgress(qint64 rows) = 0;
    // Shown, and so taking the user's input.
    virtual bool takesInput() const = 0;
};

void setWaitView(WaitView* view);
WaitView* waitView();

namespace wait {

// Not a server's code: the user cancelled the wait.
inline constexpr unsigned int cancelledCode = 9001;

// Waits until the socket of `h` is ready for what `status` (MYSQL_WAIT_…)
// asks, or the library's own time-out passes, and returns what became ready.
// Raises store::Failure when the user cancels (cancelledCode), or when no
// byte came for `silenceMs` (0: no limit) as a lost connection.
int forSocket(st_mysql* h, int status, int silenceMs);

// Shuts the socket of `h` both ways: nothing more on it can wait.
void shutSocket(st_mysql* h);

// Every MYSQL_WAIT_… bit: what a call is told after its socket was shut.
inline constexpr int everythingReady = 1 | 2 | 4 | 8;

// Drives one non-blocking call: `start()` and then `cont(ready)` until they
// return 0. Both return the MYSQL_WAIT_… bits the call waits for. When the
// wait ends early (a cancel, a silent server), the socket is shut and the
// call is run to its end, which then fails at once: the client library must
// never be left inside a call, or closing the handle would not be safe.
template <typename Start, typename Cont>
void complete(st_mysql* h, int silenceMs, Start start, Cont cont)
{
    int status = start();
    while (status != 0) {
        int ready = 0;
        try {
            ready = forSocket(h, status, silenceMs);
        } catch (...) {
            shutSocket(h);
            for (int turn = 0; status != 0 && turn < 64; ++turn)
                status = cont(everythingReady);
            throw;
        }
        status = cont(ready);
    }
}

// Lets the window paint and the user cancel during a long stretch that needs
// no waiting (a big result arriving faster than it is read), at most every
// few hundredths of a second; `rows` is shown as the progress.
void breathe(qint64 rows);

// Lets `ms` pass with the window painting; the user may cancel.
void pause(int ms);

// Runs `loop` (whose signals quit it when something happened) until `done()`
// holds, true, or `boundMs` passed (0: no bound), false; raises
// store::Failure when the user cancels.
bool until(QEventLoop& loop, const std::function<bool()>& done, int boundMs);

// Socket notifiers for what a non-blocking call waits for (the MYSQL_WAIT_…
// bits of `status`); `activated(bit)` runs when one of them fires.
std::array<std::unique_ptr<QSocketNotifier>, 3>
notifiersFor(st_mysql* h, int status, QObject* context, const std::function<void(int)>& activated);

// Finds the addresses of a server's name without freezing the window (the
// client library would look it up blocking); raises store::Failure in Korean
// when the name is not found or no answer comes within `boundMs`. An address
// written as such needs no lookup.
void resolve(const QString& host, int boundMs);

// The view began to take input (it showed): the wait goes on with it.
void viewChanged();

// Ends the wait in progress as cancelled. The view's 취소 and Esc.
void cancel();
// A new piece of work starts uncancelled.
void resetCancel();

// Whether a wait is in progress: a statement must not start inside one.
bool waiting();
// Raises store::Failure when a wait is in progress.
void refuseInsideWait();

// The silence limit of statements, from the settings, in milliseconds.
int statementSilenceMs();

} // namespace wait

} // namespace store

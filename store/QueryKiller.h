#pragma once

#include "store/AsyncCalls.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <memory>

class QSocketNotifier;
struct st_mysql;

namespace store {

// Asks a server to stop a statement (KILL QUERY) on a short-lived connection
// of its own, driven by the event loop while the program goes on: a cancelled
// wait returns at once, and this gives up after two seconds whatever happens.
// It deletes itself when done.
class QueryKiller : public QObject
{
    Q_OBJECT
public:
    static void start(const async::ConnectTarget& target, unsigned long threadId);
    ~QueryKiller() override;

private:
    QueryKiller(const async::ConnectTarget& target, unsigned long threadId);
    void step(int ready);
    void watch(int status);
    void finish();

    async::ConnectTarget m_target;
    QByteArray m_kill;
    enum class Stage
    {
        Idle,
        Connecting,
        Killing,
    };

    st_mysql* m_handle = nullptr;
    Stage m_stage = Stage::Idle;
    bool m_done = false;
    bool m_pending = false; // a call waits on the socket
    int m_ret = 0;
    std::array<std::unique_ptr<QSocketNotifier>, 3> m_notifiers;
    QTimer m_deadline;
    QTimer m_libraryTimer;
};

} // namespace store

/*
 * Drives a test's own MariaDB server: scripts/db.sh starts it, and signals go to the pid in its
 * mysqld.pid file. answers() probes testdb::port() on loopback. kill() waits until the port is
 * closed, and pause() waits until every thread of the server has stopped.
 */
#include "support/OwnServer.h"

#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ownserver {

namespace {

// Returns 0 when the file is missing or holds no number; every caller then leaves the server
// alone.
pid_t serverPid(const QString& dir)
{
    QFile pidFile(dir + QStringLiteral("/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pid_t(pidFile.readAll().trimmed().toInt());
}

} // namespace

bool runDbScript(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral(TELU_SOURCE_DIR "/scripts/db.sh"), args);
    // False on a 120 s timeout, a crash or a nonzero exit code.
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool answers()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(testdb::port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return open;
}

bool start(const QString& dir)
{
    // The same port as before: the program's connections know only that one.
    const QString port = testdb::port() ? QString::number(testdb::port()) : QStringLiteral("auto");
    return runDbScript({QStringLiteral("start"), dir, port});
}

void kill(const QString& dir)
{
    if (const pid_t pid = serverPid(dir))
        ::kill(pid, SIGKILL);
    // Waits at most 200 × 25 ms = 5 s for the port to refuse, then returns anyway.
    for (int i = 0; i < 200 && answers(); ++i)
        QThread::msleep(25);
}

void pause(const QString& dir)
{
    const pid_t pid = serverPid(dir);
    if (!pid)
        return;
    ::kill(pid, SIGSTOP);
    // The signal takes effect a moment later in each of the server's
    // threads: a request sent meanwhile could still be served.
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    // At most 400 × 5 ms = 2 s, after which it returns with some threads possibly still running.
    for (int attempt = 0; attempt < 400; ++attempt) {
        bool stopped = true;
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks + u'/' + task + QStringLiteral("/stat"));
            // A thread that ended since the folder was listed is skipped.
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The command name in parentheses can itself hold spaces or ')', so the state is taken
            // two characters after the last ')': "123 (mysqld) T ..." gives 'T'; both 'T'
            // (stopped) and 't' (tracing stop) count.
            const qsizetype close = line.lastIndexOf(')');
            const char state = close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
            stopped = stopped && (state == 'T' || state == 't');
        }
        if (stopped)
            return;
        QThread::msleep(5);
    }
}

void resume(const QString& dir)
{
    if (const pid_t pid = serverPid(dir))
        ::kill(pid, SIGCONT);
}

} // namespace ownserver

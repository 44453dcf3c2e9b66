/*
 * Relays TCP on loopback between clients and the target port on a thread of its own, and drops,
 * cuts short or stalls traffic as the test arms it. The constructor listens on a free loopback
 * port, makes a wake pipe and starts loop(). The destructor sets m_stop, writes to the pipe so
 * poll() returns at once, joins the thread and closes the sockets. Each round of loop() reads at
 * most one chunk from each side of each pair and passes it on, checking the atomics m_cut,
 * m_holding and m_refusing that the test thread sets. record() copies the bytes passed on under
 * m_recordLock while recording is on.
 */
#include "support/CutProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

int connectTo(unsigned int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// send() can take fewer bytes than asked, so it loops until all n are out; MSG_NOSIGNAL makes a
// peer that hung up give an error and a false result instead of SIGPIPE.
bool writeAll(int fd, const char* data, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

} // namespace

CutProxy::CutProxy(unsigned int targetPort) : m_target(targetPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // sin_port stays 0, so the kernel picks a free port; getsockname() then reads it back for
    // port().
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_listen, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // If the pipe cannot be made, both ends are -1: the destructor skips the write, and poll()
    // ignores a negative fd, so the loop sees m_stop within poll's 1000 ms timeout.
    if (::pipe(m_wake) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { loop(); });
}

CutProxy::~CutProxy()
{
    m_stop = true;
    if (m_wake[1] >= 0 && ::write(m_wake[1], "x", 1) < 0) {
    }
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void CutProxy::loop()
{
    struct Pair
    {
        int client;
        int server;
        std::size_t answerLeft = SIZE_MAX; // bytes of the answer still passed on
        bool holdAfter = false;            // when answerLeft runs out: hold, not close
        bool held = false;
        bool lastAnswer = false; // closed, and the proxy refusing, after it
    };
    std::vector<Pair> pairs;
    std::vector<int> unanswered; // accepted while holding; never served
    // Erasing shifts every later pair down by one index, which is why the pairs are walked from
    // the end.
    const auto drop = [&](std::size_t i) {
        ::close(pairs[i].client);
        ::close(pairs[i].server);
        pairs.erase(pairs.begin() + std::ptrdiff_t(i));
    };
    char buffer[65536];
    while (!m_stop) {
        // The list is rebuilt each round: entry 0 is the wake pipe, entry 1 the listener, and pair
        // i sits at 2+2i (client) and 3+2i (server).
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        // Read once per round, so the events polled for and the handling below agree even if the
        // test changes it meanwhile.
        const bool holding = m_holding;
        if (!holding) {
            for (int fd : unanswered)
                ::close(fd);
            unanswered.clear();
        }
        for (const Pair& p : pairs) {
            // With no events asked, poll() still reports POLLHUP and POLLERR, so a held pair is
            // watched only for a hang-up.
            const short events = holding || p.held ? 0 : POLLIN;
            fds.push_back({p.client, events, 0});
            fds.push_back({p.server, events, 0});
        }
        // On a timeout or error nothing is handled; the loop goes round again and checks m_stop.
        if (::poll(fds.data(), fds.size(), 1000) <= 0)
            continue;
        // Only the pairs polled have entries in fds; one accepted now waits
        // for the next round.
        const std::size_t polled = pairs.size();
        if (fds[1].revents & POLLIN) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            // Read now: the holding may have ended while poll() waited.
            const bool hold = m_holding;
            const int server = client >= 0 && !m_refusing && !hold ? connectTo(m_target) : -1;
            if (server >= 0)
                pairs.push_back({client, server});
            else if (client >= 0 && hold)
                unanswered.push_back(client);
            else if (client >= 0)
                ::close(client);
        }
        // Walk backwards: a dropped pair shifts only the ones already seen.
        for (std::size_t i = polled; i-- > 0;) {
            const pollfd& c = fds[2 + 2 * i];
            const pollfd& s = fds[3 + 2 * i];
            if (holding || pairs[i].held) {
                // Held: only a side that hung up ends the pair.
                if ((c.revents | s.revents) & (POLLHUP | POLLERR))
                    drop(i);
                continue;
            }
            bool closed = false;
            // On a hang-up or error, recv() returns 0 or -1, and the pair is closed below.
            if (c.revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(pairs[i].client, buffer, sizeof buffer, 0);
                // COM_PING: a packet of length 1 with sequence 0 and command 0x0e.
                const bool ping = n == 5 && std::memcmp(buffer, "\x01\x00\x00\x00\x0e", 5) == 0;
                // The armed cut is taken, and reset to None, by the first chunk it applies to on
                // any pair. For example, after arm(AfterPing) a 40-byte query passes with None,
                // and only the 5-byte ping takes AfterPing.
                const Cut cut = n > 0 && (ping || m_cut != Cut::AfterPing)
                                    ? m_cut.exchange(Cut::None)
                                    : Cut::None;
                if (n <= 0 || cut == Cut::NextRequest) {
                    closed = true;
                } else {
                    // The request goes out whole before either side is closed:
                    // the server reads it before it sees the end.
                    record(buffer, std::size_t(n));
                    // With AnswerOfNextRequest the request is passed on, but the pair is closed
                    // before any answer is read.
                    closed =
                        !writeAll(pairs[i].server, buffer, n) || cut == Cut::AnswerOfNextRequest;
                    if (cut == Cut::AnswerMidway || cut == Cut::HoldMidway)
                        pairs[i].answerLeft = midwayBytes;
                    if (cut == Cut::HoldMidway)
                        pairs[i].holdAfter = true;
                    pairs[i].lastAnswer = cut == Cut::AfterPing;
                }
            }
            if (!closed && (s.revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t got = ::recv(pairs[i].server, buffer, sizeof buffer, 0);
                // Only answerLeft bytes go on. For example, after AnswerMidway a 20000-byte recv
                // passes 16384 and leaves 0, which closes the pair; a first recv of 10000 passes
                // it all and leaves 6384 for the next.
                const std::size_t n = got > 0 ? std::min(std::size_t(got), pairs[i].answerLeft) : 0;
                if (pairs[i].answerLeft != SIZE_MAX)
                    pairs[i].answerLeft -= n;
                record(buffer, n);
                closed = n == 0 || !writeAll(pairs[i].client, buffer, ssize_t(n)) ||
                         (pairs[i].answerLeft == 0 && !pairs[i].holdAfter) || pairs[i].lastAnswer;
                // Once held, the pair takes the held branch above from the next round on, and
                // nothing more passes on it.
                pairs[i].held = pairs[i].answerLeft == 0 && pairs[i].holdAfter;
                // After the ping's answer has gone out, the pair is closed and new connections are
                // refused until the test calls setRefusing(false).
                if (pairs[i].lastAnswer)
                    m_refusing = true;
            }
            if (closed)
                drop(i);
        }
    }
    for (std::size_t i = pairs.size(); i-- > 0;)
        drop(i);
    for (int fd : unanswered)
        ::close(fd);
}

// Cleared before it is switched on, so recorded() holds only the bytes passed after this call.
void CutProxy::startRecording()
{
    const std::lock_guard lock(m_recordLock);
    m_recorded.clear();
    m_recording = true;
}

std::vector<char> CutProxy::recorded()
{
    const std::lock_guard lock(m_recordLock);
    return m_recorded;
}

void CutProxy::record(const char* data, std::size_t size)
{
    // The flag is read without the lock, so that traffic passes without locking while nothing is
    // recorded.
    if (!m_recording)
        return;
    const std::lock_guard lock(m_recordLock);
    m_recorded.insert(m_recorded.end(), data, data + size);
}

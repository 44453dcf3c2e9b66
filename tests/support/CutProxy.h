#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// A TCP relay between the program and its server on loopback that can lose
// traffic on purpose, as a network or a dying server does: the next request
// is passed on and its answer lost, or the request itself is lost. Runs on a
// thread of its own, since the program waits for answers on the GUI thread.
class CutProxy
{
public:
    enum class Cut
    {
        None,
        AnswerOfNextRequest, // the server gets the next request; the answer never comes back
        NextRequest,         // the next request never reaches the server
        AnswerMidway,        // the server gets the next request; its answer stops midway
        HoldMidway,          // as AnswerMidway, but the connection stays open: the rest never comes
        // The next ping is answered, then the connection is closed and new
        // ones refused: a server that dies right after it said it was there.
        AfterPing,
    };

    explicit CutProxy(unsigned int targetPort);
    ~CutProxy();
    CutProxy(const CutProxy&) = delete;
    CutProxy& operator=(const CutProxy&) = delete;

    unsigned int port() const { return m_port; }
    // Applies to the next chunk a client sends on any connection (AfterPing:
    // the next ping); the connection it came on is closed both ways.
    void arm(Cut cut) { m_cut = cut; }
    // While refusing, new connections are closed at once: the server seems down.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // While holding, nothing passes either way and every connection stays
    // open, new ones unanswered: a black hole, as a firewall that drops
    // packets or a pulled cable makes.
    void setHolding(bool holding) { m_holding = holding; }
    // Every byte passed on either way is kept from now on: what anyone on
    // the network between the program and its server could read.
    void startRecording();
    std::vector<char> recorded();

private:
    void loop();
    void record(const char* data, std::size_t size);
    // What an answer cut midway still lets through.
    static constexpr std::size_t midwayBytes = 16384;

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    unsigned int m_port = 0;
    unsigned int m_target;
    std::atomic<Cut> m_cut{Cut::None};
    std::atomic<bool> m_refusing{false};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_recording{false};
    std::mutex m_recordLock;
    std::vector<char> m_recorded;
    std::thread m_thread;
};

#pragma once
// A TCP proxy on 127.0.0.1 that holds every byte for a fixed time in each direction, as a
// network with that one-way delay would: a test puts it between the tool and a server. It
// can lose every segment of one direction once, as a lossy network does: each is then
// delivered as TCP's retransmission would, one retransmission timeout (the system's, read
// from the connection to the tool) late. It can also refuse the first connections as a
// server whose port another client holds does: a line of text, then the close, both delayed.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Which segments are lost once.
enum class ProxyLoss { None, Requests, Replies };

class DelayProxy {
public:
    // Listens on a free port and forwards each connection to 127.0.0.1:`target`, one
    // connection at a time. Port() is 0 when it could not listen.
    DelayProxy(uint16_t target, std::chrono::milliseconds delay,
               ProxyLoss loss = ProxyLoss::None, int refusals = 0);
    ~DelayProxy(); // closes every connection and ends the thread
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    uint16_t Port() const { return m_port; }
    // The connections accepted so far, refused ones included.
    int Connections() const { return m_connections; }

private:
    void Serve();
    void Forward(int client);

    uint16_t m_target;
    std::chrono::milliseconds m_delay;
    ProxyLoss m_loss;
    int m_refusals;
    std::atomic<int> m_connections{0};
    int m_listener = -1;
    int m_wake[2] = {-1, -1}; // written to end the thread
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

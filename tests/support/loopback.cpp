#include "tests/support/loopback.h"

#include "link/unique_fd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int ListenOnLoopback(uint16_t& port) {
    UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    // The order matters: the port is known only after bind. `port` is left unchanged on failure.
    if (!listener ||
        bind(listener.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.Fd(), 4) != 0 ||
        getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    port = ntohs(address.sin_port);
    // Ownership passes to the caller, who must close the descriptor.
    return listener.Release();
}

uint16_t FreeLoopbackPort() {
    UniqueFd socketFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = LoopbackAddress(0);
    socklen_t size = sizeof address;
    if (!socketFd ||
        bind(socketFd.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(socketFd.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool AwaitListening(uint16_t port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const sockaddr_in address = LoopbackAddress(port);
    for (;;) {
        UniqueFd socketFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (socketFd && connect(socketFd.Fd(), reinterpret_cast<const sockaddr*>(&address),
                                sizeof address) == 0)
            return true;
        // Checked after the attempt, so even a timeout of zero tries once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

UniqueFd KeptConnection(uint16_t port) {
    const sockaddr_in address = LoopbackAddress(port);
    for (int attempt = 0; attempt < 50; ++attempt) {
        UniqueFd connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        pollfd entry{connection.Fd(), POLLIN, 0};
        // A poll result of 0 means 100 ms passed with neither a close nor data, which counts as
        // kept. A close makes the socket readable, poll returns 1 and the next attempt follows.
        // When attempts fail at once, the 50 pauses of 20 ms make up the second.
        if (connect(connection.Fd(), reinterpret_cast<const sockaddr*>(&address),
                    sizeof address) == 0 &&
            poll(&entry, 1, 100) == 0)
            return connection;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

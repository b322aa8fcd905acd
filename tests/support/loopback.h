#pragma once
// TCP on the loopback for the network tests: free ports and waiting for a listener.

#include "link/unique_fd.h"

#include <chrono>
#include <cstdint>
#include <netinet/in.h>

// 127.0.0.1:`port`.
sockaddr_in LoopbackAddress(uint16_t port);

// A socket listening on 127.0.0.1 at a port of the system's choice, told in `port`; -1 when
// none could be made.
int ListenOnLoopback(uint16_t& port);

// A TCP port on 127.0.0.1 that nothing listens on now (the system's choice), or 0.
uint16_t FreeLoopbackPort();

// Waits until 127.0.0.1:`port` accepts a connection (closed again at once); false after
// `timeout`.
bool AwaitListening(uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A connection to 127.0.0.1:`port` that its server keeps: one it closes at once (ser2net
// while it still closes an earlier client's device) is made again, for about a second.
// Nothing when it never kept one. Held open, it holds a server's port against other clients.
UniqueFd KeptConnection(uint16_t port);

#pragma once
// Moving bytes on the device side of a pseudo-terminal, with generous time limits.

#include "protocol/bytes.h"

#include <chrono>
#include <cstddef>

// Writes all bytes to a non-blocking descriptor; false when it cannot.
bool WriteAll(int fd, const Bytes& bytes);

// Bytes received on `fd` that wait to be read, or -1.
int InputQueued(int fd);

// Waits until at least `count` bytes wait on `fd` (a pseudo-terminal passes bytes on
// asynchronously); false after `timeout`.
bool AwaitInputQueued(int fd, int count,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

// Reads from a non-blocking descriptor until `count` bytes came or `timeout` passed.
Bytes ReadUpTo(int fd, std::size_t count,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

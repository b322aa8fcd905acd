#pragma once
// A late reply must not pass for the next request's: after an exchange that got no valid
// reply, the line is kept quiet before the next request.

#include "config_exchange.h"

#include <chrono>

// The longest window any reply is waited for: the configuration read's 26 bytes + 100 ms.
inline constexpr std::chrono::milliseconds kLongestReplyWindow{kReadConfigReplySize + 100};

// Ends an exchange: without a valid reply, the link keeps the line quiet for
// kLongestReplyWindow before the next request (KeepPortQuiet); a valid one costs nothing.
void EndExchange(bool validReply);

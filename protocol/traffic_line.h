#pragma once
// The traffic log as text, one line per record:
//   2026-12-22T14:05:09.123+08:00 COM3 9600 TX F0 01 05 09 FF
//   2026-12-22T14:05:09.135+08:00 COM3 9600 RX F0 01 06 09 00 00 (12 ms)
//   2026-12-22T14:05:09.300+08:00 COM3 4800 RX none (106 ms)
//   2026-12-22T14:05:10.001+08:00 COM3 9600 PURGE 6 bytes: F0 00 06 01 00 F7
//   2026-12-22T14:05:11.002+08:00 COM3 9600 HANGUP
// Fields are separated by one blank; a note follows in parentheses.

#include "traffic_record.h"

#include <chrono>
#include <string>

// Local time with milliseconds and the offset from UTC: "2026-12-22T14:05:09.123+08:00".
std::string FormatLocalTime(std::chrono::system_clock::time_point time);

// The record's line, without a line end.
std::string FormatTrafficLine(const TrafficRecord& record);

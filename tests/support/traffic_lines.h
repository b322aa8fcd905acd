#pragma once
// The traffic log's lines, as the log file has them, while this lives.

#include "protocol/traffic_line.h"
#include "protocol/traffic_log.h"

#include <string>
#include <vector>

class TrafficLines final : public TrafficSink {
public:
    TrafficLines() { SubscribeTraffic(this); }
    ~TrafficLines() override { UnsubscribeTraffic(this); }
    TrafficLines(const TrafficLines&) = delete;
    TrafficLines& operator=(const TrafficLines&) = delete;

    void Record(const TrafficRecord& record) override {
        lines.push_back(FormatTrafficLine(record));
    }
    std::vector<std::string> lines;
};

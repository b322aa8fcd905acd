#pragma once
// The newest records of the traffic log, kept from the program's start whether or not the
// window shows them, so that "通信记录" opened after a failure shows how it came about.

#include "protocol/traffic_log.h"

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

inline constexpr std::size_t kTrafficLogRecords = 10000;

class TrafficHistory : public TrafficSink {
public:
    // Subscribes to the traffic log at once, until it goes.
    explicit TrafficHistory(std::size_t bound = kTrafficLogRecords);
    ~TrafficHistory() override;
    TrafficHistory(const TrafficHistory&) = delete;
    TrafficHistory& operator=(const TrafficHistory&) = delete;

    // Keeps the record, dropping the oldest beyond the bound, then tells the listener. A
    // record made on another thread (an exchange that the window waits for) is kept by a
    // queued call on the thread that made the history, in the order they came.
    void Record(const TrafficRecord& record) override;

    // Oldest first.
    const std::deque<TrafficRecord>& Records() const { return m_records; }
    // How many were recorded since the start, dropped ones too: a reader that has seen
    // `seen` of them has the newest Total() - seen (at most all kept) still to see.
    std::uint64_t Total() const { return m_total; }
    void Clear() { m_records.clear(); }

    // Called after each record is kept, on the thread that made the history; empty for none.
    void SetListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    void Keep(const TrafficRecord& record);

    QObject m_home; // of the thread that keeps the records
    std::size_t m_bound;
    std::deque<TrafficRecord> m_records;
    std::uint64_t m_total = 0;
    std::function<void()> m_listener;
};

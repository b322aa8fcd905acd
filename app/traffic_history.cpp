/*
 * Collects traffic records while the object lives; the total counts on past the bound, so readers
 * can tell what they missed.
 */
#include "app/traffic_history.h"

TrafficHistory::TrafficHistory(std::size_t bound) : m_bound(bound) {
    SubscribeTraffic(this);
}

TrafficHistory::~TrafficHistory() {
    UnsubscribeTraffic(this);
}

void TrafficHistory::Record(const TrafficRecord& record) {
    m_records.push_back(record);
    ++m_total;
    if (m_records.size() > m_bound)
        m_records.pop_front();
    if (m_listener)
        m_listener();
}

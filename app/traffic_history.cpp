/*
 * Keeps the newest traffic records in a bounded queue that is changed on the history's own thread;
 * a record from another thread is posted there through m_home.
 */
#include "app/traffic_history.h"

#include <QThread>

TrafficHistory::TrafficHistory(std::size_t bound) : m_bound(bound) {
    SubscribeTraffic(this);
}

TrafficHistory::~TrafficHistory() {
    UnsubscribeTraffic(this);
}

void TrafficHistory::Record(const TrafficRecord& record) {
    if (QThread::currentThread() != m_home.thread()) {
        // The record is captured by value, since the call runs after Record has returned. With
        // m_home as context, a call still queued when the history goes is dropped.
        QMetaObject::invokeMethod(
            &m_home, [this, record] { Keep(record); }, Qt::QueuedConnection);
        return;
    }
    Keep(record);
}

void TrafficHistory::Keep(const TrafficRecord& record) {
    m_records.push_back(record);
    ++m_total;
    if (m_records.size() > m_bound)
        m_records.pop_front();
    if (m_listener)
        m_listener();
}

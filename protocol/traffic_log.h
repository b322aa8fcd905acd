#pragma once
// The traffic log: a record for each step of the serial line (open, request, reply, purge,
// hang-up, close), made where the bytes cross it, for everyone who subscribes. While no one
// does, the link is not observed and nothing is recorded.

#include "traffic_record.h"

class TrafficSink {
public:
    virtual ~TrafficSink() = default;
    // Called on the thread that uses the port, within the exchange it records. It must not
    // subscribe or unsubscribe anyone.
    virtual void Record(const TrafficRecord& record) = 0;
};

// Adds `sink` (not owned; it must unsubscribe before it goes). The first one starts the
// recording; a port open at that moment is recorded from then on.
void SubscribeTraffic(TrafficSink* sink);

// Removes `sink`; after the last one the link is no longer observed.
void UnsubscribeTraffic(TrafficSink* sink);

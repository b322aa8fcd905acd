#pragma once
// The traffic log appended to a text file, one line per record, for `--log FILE`.

#include "link/unique_fd.h"
#include "traffic_log.h"

#include <memory>
#include <string>

class TrafficFile final : public TrafficSink {
public:
    // Opens `path` for appending (created with mode 0644, less the umask, when missing) and
    // records into it until destroyed. On failure nullptr, and `error` tells why in one line.
    static std::unique_ptr<TrafficFile> Open(const std::string& path, std::string& error);

    ~TrafficFile() override;
    TrafficFile(const TrafficFile&) = delete;
    TrafficFile& operator=(const TrafficFile&) = delete;

    // Writes the record's line at once, with no buffer of our own: a crash loses nothing
    // written before it. The first write that fails is told on stderr, once.
    void Record(const TrafficRecord& record) override;

private:
    TrafficFile(UniqueFd file, std::string path);

    UniqueFd m_file;
    std::string m_path;
    bool m_failed = false;
};

#pragma once
// The traffic log appended to a text file, one line per record, for `--log FILE`.

#include "link/unique_fd.h"
#include "traffic_log.h"

#include <functional>
#include <memory>
#include <string>

class TrafficFile final : public TrafficSink {
public:
    // Opens `path` for appending (created with mode 0644, less the umask, when missing) and
    // records into it until destroyed. On failure nullptr, and `error` tells why in one line:
    // an empty name, a FIFO that no program reads (which would block the open for ever),
    // anything but a regular file, a FIFO or a character device, or what open refuses.
    static std::unique_ptr<TrafficFile> Open(const std::string& path, std::string& error);

    ~TrafficFile() override;
    TrafficFile(const TrafficFile&) = delete;
    TrafficFile& operator=(const TrafficFile&) = delete;

    // Writes the record's line at once, with no buffer of our own: a crash loses nothing
    // written before it. The first write that fails is told on stderr and to the failure
    // handler, once; later records are still tried.
    void Record(const TrafficRecord& record) override;

    // Called on the recording thread with the errno of the first failed write.
    using FailureHandler = std::function<void(int error)>;
    void SetFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

    const std::string& Path() const { return m_path; }

private:
    TrafficFile(UniqueFd file, std::string path);

    UniqueFd m_file;
    std::string m_path;
    bool m_failed = false;
    FailureHandler m_onFailure;
};

/*
 * Keeps a traffic log in a file for as long as a TrafficFile lives. Open checks the path by
 * opening it, and only a file that did open is wrapped and subscribed. From then on Record turns
 * each record into a line and writes it on the recording thread, until the destructor
 * unsubscribes.
 */
#include "traffic_file.h"

#include "traffic_line.h"

#include "link/host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

bool WriteWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text: if 40 of 60 bytes go out, the next round offers
        // the last 20.
        const ssize_t count = write(fd, text.data() + done, text.size() - done);
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

// Why `path` cannot be the log, or empty when it can; `file` is open on success.
std::string OpenLog(const std::string& path, UniqueFd& file) {
    if (path.empty())
        return "the name is empty";
    file = UniqueFd(OpenAppendFile(path));
    if (file)
        return {};
    if (errno == ENXIO)
        return "no program reads this FIFO";
    if (errno == ENODEV)
        return "not a file, a FIFO or a character device";
    return SystemErrorText(LastSystemError());
}

} // namespace

std::unique_ptr<TrafficFile> TrafficFile::Open(const std::string& path, std::string& error) {
    UniqueFd file;
    if (const std::string reason = OpenLog(path, file); !reason.empty()) {
        error = "cannot open the log file '" + path + "': " + reason;
        return nullptr;
    }
    std::unique_ptr<TrafficFile> log(new TrafficFile(std::move(file), path));
    // Subscribed last, because records can arrive as soon as the pointer is known.
    SubscribeTraffic(log.get());
    return log;
}

TrafficFile::TrafficFile(UniqueFd file, std::string path)
    : m_file(std::move(file)), m_path(std::move(path)) {}

TrafficFile::~TrafficFile() {
    UnsubscribeTraffic(this);
}

void TrafficFile::Record(const TrafficRecord& record) {
    // The write stands first so that it is tried even after a failure; m_failed only silences the
    // report.
    if (WriteWhole(m_file.Fd(), FormatTrafficLine(record) + "\n") || m_failed)
        return;
    // Saved before fprintf, which may change errno.
    const int error = errno;
    m_failed = true;
    std::fprintf(stderr, "%s: cannot write to the log file '%s': %s\n",
                 ProgramName().c_str(), m_path.c_str(), std::strerror(error));
    if (m_onFailure)
        m_onFailure(error);
}

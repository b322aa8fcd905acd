#include "zarq_device.h"

#include "protocol/config_block.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

uint8_t BaudCodeOfRate(int rate) {
    const auto entry = std::ranges::find(kBaudTable, rate, &BaudEntry::rate);
    return entry == kBaudTable.end() ? 0 : entry->code;
}

ConfigBlock DefaultBlock(int rate, uint8_t deviceId) {
    UnifiedSettings settings;
    settings.baudCode = BaudCodeOfRate(rate);
    settings.deviceId = deviceId;
    return EncodeUnifiedBlock(settings);
}

} // namespace

ZarqDevice::ZarqDevice(ZarqOptions options)
    : m_options(std::move(options)),
      m_stored(m_options.storedConfig.value_or(DefaultBlock(m_options.rate, m_options.deviceId))),
      m_activeRate(m_options.rate), m_activeId(m_options.deviceId), m_faults(m_options.faults) {
    m_playback.rs485 = m_stored.bytes[kRs485Flag] != 0;
    m_playback.mp3 = m_stored.bytes[kMp3Flag] != 0;
}

ZarqDevice::~ZarqDevice() {
    Stop();
}

bool ZarqDevice::Start() {
    if (m_thread.joinable())
        return false;
    auto pty = std::make_unique<PseudoTerminal>();
    if (!pty->IsOpen())
        return false;
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0)
        return false;
    m_pty = std::move(pty);
    {
        std::lock_guard lock(m_mutex);
        m_slavePath = m_pty->SlavePath();
        m_stopping = false;
    }
    m_thread = std::thread(&ZarqDevice::Run, this);
    return true;
}

void ZarqDevice::Stop() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    m_thread.join();
    close(m_wakeFd);
    m_wakeFd = -1;
    m_pty.reset();
}

void ZarqDevice::Run() {
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        pollfd entry{m_wakeFd, POLLIN, 0};
        poll(&entry, 1, 150);
    }
}

std::string ZarqDevice::SlavePath() const {
    std::lock_guard lock(m_mutex);
    return m_slavePath;
}

std::vector<ReceivedFrame> ZarqDevice::Frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

void ZarqDevice::ClearFrames() {
    std::lock_guard lock(m_mutex);
    m_frames.clear();
}

bool ZarqDevice::WaitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames.size() >= count; });
}

std::size_t ZarqDevice::ReplyCount() const {
    std::lock_guard lock(m_mutex);
    return m_replies;
}

bool ZarqDevice::WaitForReplies(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_replies >= count; });
}

ConfigBlock ZarqDevice::StoredConfig() const {
    std::lock_guard lock(m_mutex);
    return m_stored;
}

void ZarqDevice::SetStoredConfig(const ConfigBlock& block) {
    std::lock_guard lock(m_mutex);
    m_stored = block;
}

int ZarqDevice::ActiveRate() const {
    std::lock_guard lock(m_mutex);
    return m_activeRate;
}

uint8_t ZarqDevice::ActiveId() const {
    std::lock_guard lock(m_mutex);
    return m_activeId;
}

void ZarqDevice::PowerCycle() {
    std::lock_guard lock(m_mutex);
    m_activeRate = kBaudTable[static_cast<std::size_t>(BaudIndexFromCode(m_stored.bytes[kBaudCode]))].rate;
    m_activeId = m_stored.bytes[kDeviceId];
    m_playback = PlaybackState{};
    m_playback.rs485 = m_stored.bytes[kRs485Flag] != 0;
    m_playback.mp3 = m_stored.bytes[kMp3Flag] != 0;
}

FaultSwitches ZarqDevice::Faults() const {
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void ZarqDevice::SetFaults(const FaultSwitches& faults) {
    std::lock_guard lock(m_mutex);
    m_faults = faults;
}

PlaybackState ZarqDevice::Playback() const {
    std::lock_guard lock(m_mutex);
    return m_playback;
}

bool ZarqDevice::HungUp() const {
    std::lock_guard lock(m_mutex);
    return m_hungUp;
}

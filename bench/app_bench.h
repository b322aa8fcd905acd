#pragma once
// Small pieces shared by the benchmarks of the control window.

#include "sim/zarq_device.h"

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A simulated device published as COM1 through ORVANTIS_PORT_DIR.
class BenchDevice {
public:
    explicit BenchDevice(ZarqOptions options) : m_device(std::move(options)) {
        m_ok = m_dir.isValid() && m_device.Start();
        if (m_ok) {
            const std::string dir = m_dir.path().toStdString();
            std::filesystem::create_symlink(m_device.SlavePath(), dir + "/COM1");
            setenv("ORVANTIS_PORT_DIR", dir.c_str(), 1);
        }
    }
    bool Ok() const { return m_ok; }
    ZarqDevice& Device() { return m_device; }

private:
    QTemporaryDir m_dir;
    ZarqDevice m_device;
    bool m_ok = false;
};

inline double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Widgets without a display, unless the caller chose a platform.
inline void UseOffscreenByDefault() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

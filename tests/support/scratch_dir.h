#pragma once
// A fresh folder for one test, removed with all it holds when the test is done.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class ScratchDir {
public:
    // /tmp/orvantis-<purpose>-XXXXXX; Path() is empty when it could not be made.
    explicit ScratchDir(const std::string& purpose) {
        std::string pattern = "/tmp/orvantis-" + purpose + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

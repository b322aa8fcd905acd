#pragma once
// Reading a fuzz input from its front, and the check that makes a finding.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

// Past the end of the input every read gives 0 or no bytes.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : m_rest(data, size) {}

    bool Empty() const { return m_rest.empty(); }

    uint8_t Byte() {
        if (m_rest.empty())
            return 0;
        const uint8_t byte = m_rest.front();
        m_rest = m_rest.subspan(1);
        return byte;
    }

    // Two bytes, high first.
    uint16_t Word() {
        const uint16_t high = Byte();
        return static_cast<uint16_t>(high << 8 | Byte());
    }

    // Up to `count` bytes.
    std::span<const uint8_t> Take(std::size_t count) {
        const std::span<const uint8_t> taken = m_rest.first(std::min(count, m_rest.size()));
        m_rest = m_rest.subspan(taken.size());
        return taken;
    }

    // The next N bytes, zeros past the end.
    template <std::size_t N> std::array<uint8_t, N> Fill() {
        std::array<uint8_t, N> bytes{};
        const std::span<const uint8_t> taken = Take(N);
        std::copy(taken.begin(), taken.end(), bytes.begin());
        return bytes;
    }

private:
    std::span<const uint8_t> m_rest;
};

// A broken property is a finding: libFuzzer keeps the input that caused the abort.
inline void Check(bool holds, const char* property) {
    if (holds)
        return;
    std::fprintf(stderr, "fuzz finding: %s\n", property);
    std::abort();
}

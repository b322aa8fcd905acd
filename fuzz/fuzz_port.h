#pragma once
// The open port of the reply-side targets: a real pseudo-terminal, opened afresh for each
// input so that PortLineLost() starts clear, whose calls go to a scripted far side.

#include "fuzz/scripted_far_side.h"

#include <chrono>

class FuzzPort {
public:
    explicit FuzzPort(ScriptedFarSide& farSide);
    ~FuzzPort(); // the system's calls again
    FuzzPort(const FuzzPort&) = delete;
    FuzzPort& operator=(const FuzzPort&) = delete;

    // What holds after every exchange: it took at most `bound` of the far side's time, and
    // a lost line was one the far side showed.
    void CheckExchange(std::chrono::milliseconds bound) const;

private:
    ScriptedFarSide& m_farSide;
};

// A transfer may end up to a millisecond after its deadline: poll waits whole milliseconds.
inline constexpr std::chrono::milliseconds kTransferSlack{1};

#include "app/display_check.h"

// Windows always has its desktop; its platform plugin needs nothing to connect to.
std::string DisplayProblem() {
    return {};
}

DisplayConnectGuard::DisplayConnectGuard() : m_previous(nullptr) {}

DisplayConnectGuard::~DisplayConnectGuard() = default;

#pragma once
// What each platform finds out about the device behind a port, for port_description.cpp.
// Internal to the link.

#include "port_description.h"

#include <string>

// Fills the port's `target` and `product` from its `path`; true when the path is a symbolic
// link whose target does not exist.
bool LearnDevice(PortDescription& port);

// Fills what a user refused access to the port can do about it.
void ExplainRefusal(PortDescription& port);

// True when the port at `path` that another open found busy is the one this process holds.
bool HeldByThisProcess(const std::string& path);

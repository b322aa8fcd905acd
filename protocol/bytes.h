#pragma once

#include <cstdint>
#include <vector>

// A frame or reply as it goes over the line; its size is its byte count.
using Bytes = std::vector<uint8_t>;

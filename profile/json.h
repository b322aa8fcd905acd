#pragma once
// The JSON type of the configuration files and of zarqctl's output: objects keep the order
// in which their fields were put, so that a file reads as config read printed it.

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

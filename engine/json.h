// The one JSON type of the engine and the app: scene parameters, request bodies and replies.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
using Json = nlohmann::json;
}

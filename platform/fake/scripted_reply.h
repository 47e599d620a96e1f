// What the fake network answers to one request: a status and a body (or none, or text that is
// no JSON), after a delay on the virtual clock, optionally preceded by upload progress; or a
// transport failure (no connection, time-out), where no status and no body arrive at all.
#pragma once

#include "engine/json.h"
#include "engine/platform.h"

#include <optional>
#include <string>
#include <vector>

namespace fake {

struct ScriptedReply {
    int status = 200;
    std::optional<std::string> body;
    double delayMs = 0;
    bool transportFailure = false;
    std::string error;  // why the transport failed
    // Delivered in order before the completion, spread evenly over the delay.
    std::vector<engine::HttpProgress> progress;

    static ScriptedReply json(const engine::Json& value, double delayMs = 0);
    static ScriptedReply text(std::string body);
    static ScriptedReply noBody();
    static ScriptedReply failure(std::string why = "connection refused");
};

}  // namespace fake

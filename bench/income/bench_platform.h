// The held-requests platform, asked for by the operation a screen requests: the income
// screens each send one request, whose reply the benchmark hands over as its bytes.
#pragma once

#include "bench/common/held_requests_platform.h"

#include <string>

namespace bench {

class BenchPlatform final : public HeldRequestsPlatform {
public:
    using HeldRequestsPlatform::HeldRequestsPlatform;
    using HeldRequestsPlatform::answer;
    using HeldRequestsPlatform::waiting;

    // The operation's request waiting for its reply, by the last part of its address.
    bool waiting(const std::string& operation) const { return waiting() && requestedUrl().ends_with("/" + operation); }
    // Hands the waiting request its reply, inside the engine's dispatch as a completion comes.
    void answer(const std::string& body) {
        engine().dispatch([&] { answer({.completed = true, .status = 200, .hasBody = true, .body = body}); });
    }
};

}  // namespace bench

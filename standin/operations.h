// The service operations. Each area of the service lists its operations in its own
// operations_*.cpp; the server (server.cpp) checks the service key, decodes the body and,
// for the operations that carry them, checks `memid` and `token` before it runs one.
#pragma once

#include "fields.h"
#include "log.h"
#include "pictures.h"
#include "reply.h"
#include "store.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace standin {

using Clock = std::function<std::chrono::system_clock::time_point()>;

struct Context {
    Store& store;
    Pictures& pictures;
    Log& log;
    Clock clock;

    // Seconds since the epoch, by the injected clock.
    std::int64_t now() const;
};

struct Call {
    Fields& in;
    // The signed-in agent; 0 for operations that carry no `memid`/`token`.
    std::int64_t agent_id = 0;
    // The client's address, for the limits that count requests per client.
    std::string client;
};

using Operation = Reply (*)(Context&, Call&);

enum class SignIn { Needed, NotNeeded };

struct OperationEntry {
    std::string_view name;
    SignIn sign_in;
    Operation run;
};

std::span<const OperationEntry> member_operations();
std::span<const OperationEntry> registration_operations();
std::span<const OperationEntry> shop_operations();
std::span<const OperationEntry> list_operations();
std::span<const OperationEntry> album_operations();
std::span<const OperationEntry> income_operations();

// The shop `shop_id` as seen by `agent_id`: nothing when it is the agent's own, otherwise
// the refusal (unknown shop, or a shop of another agent).
std::optional<Reply> refuse_unless_own_shop(Db& db, std::int64_t agent_id, std::int64_t shop_id);

// Notes that the agent is signed in from `client` (uploads from there are the agent's own,
// uploads.h); written at most every five minutes per address.
void note_signed_in_from(Db& db, std::int64_t agent_id, const std::string& client, std::int64_t now);

}  // namespace standin

// Limits on how often something may happen, counted in the database by key (a mobile number,
// an agent, a client address), so that they hold across restarts and follow the injected clock.
//
// A rule allows one event per `gap` seconds and `most` events in any `window` seconds (at
// most a day). Only events that were let through are counted: a refused request does not push
// the wait further out.
#pragma once

#include "store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

inline constexpr std::int64_t kHour = 60 * 60;
inline constexpr std::int64_t kDay = 24 * kHour;

struct RateRule {
    std::int64_t gap = 0;
    std::int64_t most = 0;
    std::int64_t window = kHour;
};

// A key with the rule it is held to.
struct RateKey {
    std::string key;
    RateRule rule;
};

// Seconds until every one of `keys` may have its next event under its rule (0: now).
std::int64_t seconds_to_wait(Db& db, const std::vector<RateKey>& keys, std::int64_t now);

// Counts one event for each of `keys`, and drops counts older than a day. The row of the last
// one counted, for `forget_event`.
std::int64_t count_event(Db& db, const std::vector<RateKey>& keys, std::int64_t now);

// Takes back one counted event (an attempt that turned out not to count, say).
void forget_event(Db& db, std::int64_t row);

}  // namespace standin

// Limits on how often something may happen, counted in the database by key (a mobile number,
// a client address), so that they hold across restarts and follow the injected clock.
//
// A rule allows one event per `gap` seconds and `per_hour` events in any hour. Only events
// that were let through are counted: a refused request does not push the wait further out.
#pragma once

#include "store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct RateRule {
    std::int64_t gap = 0;
    std::int64_t per_hour = 0;
};

// Seconds until every one of `keys` may have its next event under `rule` (0: now).
std::int64_t seconds_to_wait(Db& db, const std::vector<std::string>& keys, const RateRule& rule, std::int64_t now);

// Counts one event for each of `keys`, and drops counts older than an hour.
void count_event(Db& db, const std::vector<std::string>& keys, std::int64_t now);

}  // namespace standin

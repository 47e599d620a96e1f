/*
 * Works out from the events of the last hour how long a set of keys must wait, and records new
 * events; seconds_to_wait only reads, so an allowed event has to be reported through count_event.
 */
#include "rate_limits.h"

#include <algorithm>

namespace standin {

namespace {

constexpr std::int64_t kHour = 60 * 60;

}  // namespace

std::int64_t seconds_to_wait(Db& db, const std::vector<std::string>& keys, const RateRule& rule, std::int64_t now) {
    std::int64_t wait = 0;
    for (const std::string& key : keys) {
        db.first("SELECT COUNT(*), MIN(at), MAX(at) FROM rate_events WHERE key = ?1 AND at > ?2", {key, now - kHour},
                 [&](const Row& row) {
                     if (row.integer(0) == 0) return;
                     // With a gap of 60, a last event at 1000 and now at 1020, 40 seconds remain.
                     if (rule.gap > 0) wait = std::max(wait, row.integer(2) + rule.gap - now);
                     // Room appears when the oldest counted event turns an hour old: one at 100,
                     // seen at 2000, leaves 1700 seconds.
                     if (row.integer(0) >= rule.per_hour) wait = std::max(wait, row.integer(1) + kHour - now);
                 });
    }
    return std::max<std::int64_t>(wait, 0);
}

void count_event(Db& db, const std::vector<std::string>& keys, std::int64_t now) {
    db.run("DELETE FROM rate_events WHERE at <= ?1", {now - kHour});
    for (const std::string& key : keys) db.run("INSERT INTO rate_events(key, at) VALUES(?1, ?2)", {key, now});
}

}  // namespace standin

#include "rate_limits.h"

#include <algorithm>

namespace standin {

std::int64_t seconds_to_wait(Db& db, const std::vector<RateKey>& keys, std::int64_t now) {
    std::int64_t wait = 0;
    for (const RateKey& key : keys) {
        const RateRule& rule = key.rule;
        std::int64_t count = 0, newest = 0;
        db.first("SELECT COUNT(*), COALESCE(MAX(at), 0) FROM rate_events WHERE key = ?1 AND at > ?2",
                 {key.key, now - rule.window}, [&](const Row& row) {
                     count = row.integer(0);
                     newest = row.integer(1);
                 });
        if (count == 0) continue;
        if (rule.gap > 0) wait = std::max(wait, newest + rule.gap - now);
        if (count < rule.most) continue;
        // Room comes when the `most`-th newest event leaves the window.
        db.first("SELECT at FROM rate_events WHERE key = ?1 AND at > ?2 ORDER BY at DESC LIMIT 1 OFFSET ?3",
                 {key.key, now - rule.window, rule.most - 1},
                 [&](const Row& row) { wait = std::max(wait, row.integer(0) + rule.window - now); });
    }
    return std::max<std::int64_t>(wait, 0);
}

std::int64_t count_event(Db& db, const std::vector<RateKey>& keys, std::int64_t now) {
    db.run("DELETE FROM rate_events WHERE at <= ?1", {now - kDay});
    for (const RateKey& key : keys) db.run("INSERT INTO rate_events(key, at) VALUES(?1, ?2)", {key.key, now});
    return db.last_insert_id();
}

void forget_event(Db& db, std::int64_t row) { db.run("DELETE FROM rate_events WHERE rowid = ?1", {row}); }

}  // namespace standin

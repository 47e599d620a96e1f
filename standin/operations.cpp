#include "operations.h"

namespace standin {

std::int64_t Context::now() const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock().time_since_epoch()).count();
}

std::optional<Reply> refuse_unless_own_shop(Db& db, std::int64_t agent_id, std::int64_t shop_id) {
    std::int64_t owner = 0;
    if (!db.first("SELECT agent_id FROM shops WHERE shopId = ?1", {shop_id}, [&](const Row& row) { owner = row.integer(0); }))
        return refuse(Refusal::UnknownShop);
    if (owner != agent_id) return refuse(Refusal::ShopOfAnotherAgent);
    return std::nullopt;
}

void note_signed_in_from(Db& db, std::int64_t agent_id, const std::string& client, std::int64_t now) {
    db.run("INSERT INTO agent_addresses(agent_id, client, seen) VALUES(?1, ?2, ?3) "
           "ON CONFLICT(agent_id, client) DO UPDATE SET seen = ?3 WHERE seen < ?3 - 300",
           {agent_id, client, now});
}

}  // namespace standin

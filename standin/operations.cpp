/*
 * Helpers shared by the operations: whole seconds from the injected clock, and an ownership check
 * that takes the caller's Db, so it can run inside the caller's transaction.
 */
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

}  // namespace standin

// A shop's photo album: getalbumlist, addalbum, delalbum. The photos themselves arrive
// through the picture upload (uploads.cpp) and are named there.

#include "operations.h"
#include "uploads.h"

#include <array>

namespace standin {

namespace {

Reply getalbumlist(Context& ctx, Call& call) {
    auto shop_id = call.in.integer("shopid");
    // The optionals are dereferenced below without a check of their own, so this return has to
    // come first.
    if (auto problem = call.in.problem()) return *problem;
    return ctx.store.transaction([&](Db& db) -> Reply {
        // The check shares a transaction with the query, so both see the same state of the shop.
        if (auto refusal = refuse_unless_own_shop(db, call.agent_id, *shop_id)) return *refusal;
        nlohmann::json entries = nlohmann::json::array();
        db.run("SELECT id, picture FROM albums WHERE shop_id = ?1 ORDER BY id", {*shop_id}, [&](const Row& row) {
            entries.push_back(
                {{"albumId", row.text(0)}, {"albumPict", row.text(1)}, {"albumPictUrl", ctx.pictures.url(row.text(1))}});
        });
        return entries.empty() ? no_data() : success(std::move(entries));
    });
}

Reply addalbum(Context& ctx, Call& call) {
    auto shop_id = call.in.integer("shopid");
    auto picture = call.in.nonempty_text("imagename");
    if (auto problem = call.in.problem()) return *problem;
    // The form of the name is checked before it is used for a lookup among the pictures, and both
    // checks run before the transaction opens.
    if (!valid_picture_name(*picture)) return refuse(Refusal::BadPictureName, "imagename");
    if (!ctx.pictures.exists(*picture)) return refuse(Refusal::UnknownPicture);
    return ctx.store.transaction([&](Db& db) -> Reply {
        if (auto refusal = refuse_unless_own_shop(db, call.agent_id, *shop_id)) return *refusal;
        db.run("INSERT INTO albums(shop_id, picture) VALUES(?1, ?2)", {*shop_id, *picture});
        return success();
    });
}

Reply delalbum(Context& ctx, Call& call) {
    auto shop_id = call.in.integer("shopid");
    auto entry_id = call.in.integer("portfolioid");
    if (auto problem = call.in.problem()) return *problem;
    std::vector<std::string> deleted;
    Reply reply = ctx.store.transaction([&](Db& db) -> Reply {
        if (auto refusal = refuse_unless_own_shop(db, call.agent_id, *shop_id)) return *refusal;
        std::string picture;
        if (!db.first("SELECT picture FROM albums WHERE id = ?1 AND shop_id = ?2", {*entry_id, *shop_id},
                      [&](const Row& row) { picture = row.text(0); }))
            return refuse(Refusal::UnknownAlbumEntry);
        db.run("DELETE FROM albums WHERE id = ?1", {*entry_id});
        // The photo's place in the shop's quota is free again.
        release_if_unreferenced(db, picture, deleted);
        return success();
    });
    delete_pictures(ctx, deleted);
    return reply;
}

constexpr std::array<OperationEntry, 3> kOperations{{
    {"getalbumlist", SignIn::Needed, getalbumlist},
    {"addalbum", SignIn::Needed, addalbum},
    {"delalbum", SignIn::Needed, delalbum},
}};

}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const OperationEntry> album_operations() { return kOperations; }

}  // namespace standin

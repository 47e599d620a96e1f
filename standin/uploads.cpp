#include "uploads.h"

#include "picture_check.h"
#include "rate_limits.h"

#include <algorithm>

namespace standin {

namespace {

bool known_module(std::string_view module) { return module == "01" || module == "02" || module == "03"; }

// What one shop may hold in uploaded pictures (uploads.h).
constexpr std::int64_t kShopPictures = 100;
constexpr std::int64_t kShopPictureBytes = 50ll * 1024 * 1024;
constexpr std::int64_t kStrangerPictures = 10;
constexpr std::int64_t kStrangerPictureBytes = 10ll * 1024 * 1024;
constexpr RateRule kStrangerShopsPerClient{0, 10};
// How long an upload may wait for the shop or its album to refer to it.
constexpr std::int64_t kUnreferencedSeconds = 60 * 60;
// How long after the agent's last request an address still counts as theirs.
constexpr std::int64_t kOwnAddressSeconds = 24 * 60 * 60;

// A picture that some shop or album refers to.
constexpr const char* kReferenced =
    "(name IN (SELECT shopPict FROM shops) OR name IN (SELECT shopIdCardPict FROM shops) "
    "OR name IN (SELECT picture FROM albums))";

bool referenced(Db& db, const std::string& name) {
    return db.first(std::string("SELECT 1 FROM (SELECT ?1 AS name) WHERE ") + kReferenced, {name}, [](const Row&) {});
}

// The shop's uploads that waited too long for a reference: deleted, their names in `deleted`.
void sweep(Db& db, std::int64_t shop_id, std::int64_t now, std::vector<std::string>& deleted) {
    std::vector<std::string> names;
    db.run(std::string("SELECT name FROM uploads WHERE shop_id = ?1 AND at <= ?2 AND NOT ") + kReferenced,
           {shop_id, now - kUnreferencedSeconds}, [&](const Row& row) { names.push_back(row.text(0)); });
    for (const std::string& name : names) db.run("DELETE FROM uploads WHERE name = ?1", {name});
    deleted.insert(deleted.end(), names.begin(), names.end());
}

}  // namespace

Reply uploadpict(Context& ctx, const Upload& upload) {
    if (upload.module.empty()) return refuse(Refusal::MissingField, "Module");
    if (!known_module(upload.module)) return refuse(Refusal::BadPictureKind);
    if (upload.shop_id.empty()) return refuse(Refusal::MissingField, "Shopid");
    auto shop_id = whole_number(upload.shop_id);
    if (!shop_id) return refuse(Refusal::WrongFieldType, "Shopid");

    auto file = std::find_if(upload.parts.begin(), upload.parts.end(),
                             [](const FormPart& part) { return part.name == "fileUpload"; });
    if (!upload.multipart || file == upload.parts.end() || file->content.empty()) return refuse(Refusal::NoPictureFile);
    if (file->content.size() > kMaxPictureBytes) return refuse(Refusal::PictureTooLarge);
    auto kind = picture_kind(file->content);
    if (!kind || !decodes_whole(file->content, *kind)) return refuse(Refusal::NotAPicture);

    // The client's file name ("myfile.jpg" from the app) is never used: the picture gets a name of its own.
    const std::string name = new_picture_name(*kind);
    const std::int64_t bytes = static_cast<std::int64_t>(file->content.size());
    // The picture's place in the quota is taken before it is written, so that uploads at the
    // same moment cannot pass the quota together.
    const std::int64_t now = ctx.now();
    std::vector<std::string> deleted;
    std::optional<Reply> refusal = ctx.store.transaction([&](Db& db) -> std::optional<Reply> {
        std::int64_t agent_id = 0;
        if (!db.first("SELECT agent_id FROM shops WHERE shopId = ?1", {*shop_id},
                      [&](const Row& row) { agent_id = row.integer(0); }))
            return refuse(Refusal::UnknownShop);
        sweep(db, *shop_id, now, deleted);
        const bool own = db.first("SELECT 1 FROM agent_addresses WHERE agent_id = ?1 AND client = ?2 AND seen > ?3",
                                  {agent_id, upload.client, now - kOwnAddressSeconds}, [](const Row&) {});
        std::int64_t count = 0, held = 0;
        // The agent's own: what the shop refers to and their uploads; a stranger's: theirs not yet referred to.
        const std::string which = own ? std::string("(own = 1 OR ") + kReferenced + ")"
                                      : std::string("own = 0 AND NOT ") + kReferenced;
        db.first("SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM uploads WHERE shop_id = ?1 AND " + which, {*shop_id},
                 [&](const Row& row) {
                     count = row.integer(0);
                     held = row.integer(1);
                 });
        if (count >= (own ? kShopPictures : kStrangerPictures) ||
            held + bytes > (own ? kShopPictureBytes : kStrangerPictureBytes))
            return refuse(Refusal::PictureQuotaFull);
        if (!own && !db.first("SELECT 1 FROM uploads WHERE shop_id = ?1 AND client = ?2 AND at > ?3",
                              {*shop_id, upload.client, now - kHour}, [](const Row&) {})) {
            // A shop this address has not uploaded to in the last hour.
            const std::vector<RateKey> key{{"upload-shops:client:" + upload.client, kStrangerShopsPerClient}};
            if (const std::int64_t wait = seconds_to_wait(db, key, now)) return refuse_for(Refusal::TooManyRequests, wait);
            count_event(db, key, now);
        }
        db.run("INSERT INTO uploads(name, shop_id, bytes, at, client, own) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
               {name, *shop_id, bytes, now, upload.client, std::int64_t{own ? 1 : 0}});
        return std::nullopt;
    });
    delete_pictures(ctx, deleted);
    if (refusal) return *refusal;
    if (!ctx.pictures.store_as(name, file->content)) {
        ctx.store.transaction([&](Db& db) { db.run("DELETE FROM uploads WHERE name = ?1", {name}); });
        return refuse(Refusal::InternalError);
    }
    ctx.log.line("picture " + name + " stored for shop " + std::to_string(*shop_id) + " (module " + upload.module + ")");
    return success(nlohmann::json::array({{{"imagename", name}}}));
}

void release_if_unreferenced(Db& db, const std::string& name, std::vector<std::string>& deleted) {
    if (referenced(db, name)) return;
    db.run("DELETE FROM uploads WHERE name = ?1", {name});
    if (db.changes() == 1) deleted.push_back(name);
}

void delete_pictures(Context& ctx, const std::vector<std::string>& names) {
    for (const std::string& name : names) ctx.pictures.remove(name);
}

}  // namespace standin

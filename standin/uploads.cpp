#include "uploads.h"

#include "picture_check.h"

#include <algorithm>

namespace standin {

namespace {

bool known_module(std::string_view module) { return module == "01" || module == "02" || module == "03"; }

// What one shop may hold in uploaded pictures. The upload carries no sign-in, so anyone with
// the service key can send pictures to any shop; the quota keeps that from filling the disk.
constexpr std::int64_t kShopPictures = 100;
constexpr std::int64_t kShopPictureBytes = 50ll * 1024 * 1024;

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
    std::optional<Reply> refusal = ctx.store.transaction([&](Db& db) -> std::optional<Reply> {
        if (!db.first("SELECT 1 FROM shops WHERE shopId = ?1", {*shop_id}, [](const Row&) {}))
            return refuse(Refusal::UnknownShop);
        std::int64_t count = 0, held = 0;
        db.first("SELECT COUNT(*), COALESCE(SUM(bytes), 0) FROM uploads WHERE shop_id = ?1", {*shop_id},
                 [&](const Row& row) {
                     count = row.integer(0);
                     held = row.integer(1);
                 });
        if (count >= kShopPictures || held + bytes > kShopPictureBytes) return refuse(Refusal::PictureQuotaFull);
        db.run("INSERT INTO uploads(name, shop_id, bytes) VALUES(?1, ?2, ?3)", {name, *shop_id, bytes});
        return std::nullopt;
    });
    if (refusal) return *refusal;
    if (!ctx.pictures.store_as(name, file->content)) {
        ctx.store.transaction([&](Db& db) { db.run("DELETE FROM uploads WHERE name = ?1", {name}); });
        return refuse(Refusal::InternalError);
    }
    ctx.log.line("picture " + name + " stored for shop " + std::to_string(*shop_id) + " (module " + upload.module + ")");
    return success(nlohmann::json::array({{{"imagename", name}}}));
}

}  // namespace standin

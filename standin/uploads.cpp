#include "uploads.h"

#include <algorithm>

namespace standin {

namespace {

bool known_module(std::string_view module) { return module == "01" || module == "02" || module == "03"; }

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
    if (!kind) return refuse(Refusal::NotAPicture);

    bool shop_known = ctx.store.transaction(
        [&](Db& db) { return db.first("SELECT 1 FROM shops WHERE shopId = ?1", {*shop_id}, [](const Row&) {}); });
    if (!shop_known) return refuse(Refusal::UnknownShop);

    // The client's file name ("myfile.jpg" from the app) is never used: the picture gets a name of its own.
    auto name = ctx.pictures.store_new(file->content, *kind);
    if (!name) return refuse(Refusal::InternalError);
    ctx.log.line("picture " + *name + " stored for shop " + std::to_string(*shop_id) + " (module " + upload.module + ")");
    return success(nlohmann::json::array({{{"imagename", *name}}}));
}

}  // namespace standin

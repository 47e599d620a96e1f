#include "shop_list.h"

#include "app/json_read.h"
#include "engine/json.h"

#include <array>
#include <optional>

namespace bench {

namespace {

constexpr std::array<const char*, 8> kProvinces = {"กรุงเทพมหานคร", "เชียงใหม่", "ขอนแก่น",  "ภูเก็ต",
                                                   "นครราชสีมา",   "ชลบุรี",   "สงขลา",   "อุบลราชธานี"};
constexpr std::array<const char*, 6> kShopWords = {"ร้านกาแฟ", "มินิมาร์ท", "ร้านข้าวมันไก่", "ร้านเสริมสวย",
                                                   "ร้านซ่อมมือถือ", "ร้านขายยา"};
constexpr std::array<const char*, 5> kStatusNames = {"ร่าง", "รอตรวจสอบ", "ไม่อนุมัติ", "อนุมัติแล้ว",
                                                     "ยกเลิก"};

}  // namespace

std::string shopPictureName(int index) { return "bench-shop-" + std::to_string(index) + ".jpg"; }

std::string makeShopListReply(std::size_t count) {
    engine::Json shops = engine::Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const int status = static_cast<int>(i % 5) + 1;
        const std::string picture = shopPictureName(static_cast<int>(i % kShopPictures));
        const bool asText = i % 2 == 1;
        shops.push_back({
            {"shopId", asText ? engine::Json(std::to_string(1000 + i)) : engine::Json(1000 + i)},
            {"shopName", std::string(kShopWords[i % kShopWords.size()]) + " สาขา " + std::to_string(i + 1)},
            {"shopPictUrl", "https://localhost:8443/apis/v1.0.3/picture/" + picture},
            {"shopPict", picture},
            {"provinceName", kProvinces[i % kProvinces.size()]},
            {"statusName", kStatusNames[status - 1]},
            {"shopStatus", asText ? engine::Json(std::to_string(status)) : engine::Json(status)},
        });
    }
    const engine::Json reply = {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", shops}};
    return reply.dump();
}

std::vector<ShopRecord> decodeShopList(const std::string& body) {
    namespace json = orvani::json;
    // Held as the service client hands replies to the screens.
    std::optional<engine::Json> reply = engine::Json::parse(body, nullptr, false);
    std::vector<ShopRecord> records;
    if (reply->is_discarded() || json::returnCode(reply) != "0000") return records;
    const engine::Json& info = json::field(*reply, "returnInfo");
    if (!info.is_array()) return records;
    records.reserve(info.size());
    for (const engine::Json& shop : info) {
        records.push_back({
            .shopId = static_cast<std::int64_t>(json::number(shop, "shopId", 0)),
            .shopName = json::text(shop, "shopName"),
            .shopPictUrl = json::text(shop, "shopPictUrl"),
            .shopPict = json::text(shop, "shopPict"),
            .provinceName = json::text(shop, "provinceName"),
            .statusName = json::text(shop, "statusName"),
            .shopStatus = static_cast<int>(json::number(shop, "shopStatus", 0)),
        });
    }
    return records;
}

}  // namespace bench

/*
 * Builds a JSON reply of made-up shops. A shop's fields derive from its index alone, mostly as a
 * remainder against a short table, so equal counts give equal replies. Words, provinces, pictures
 * and statuses repeat at different intervals, which varies the rows without a random source.
 */
#include "shop_list.h"

#include "engine/json.h"

#include <array>

namespace bench {

namespace {

constexpr std::array<const char*, 8> kProvinces = {"กรุงเทพมหานคร", "เชียงใหม่", "ขอนแก่น",  "ภูเก็ต",
                                                   "นครราชสีมา",   "ชลบุรี",   "สงขลา",   "อุบลราชธานี"};
constexpr std::array<const char*, 6> kShopWords = {"ร้านกาแฟ", "มินิมาร์ท", "ร้านข้าวมันไก่", "ร้านเสริมสวย",
                                                   "ร้านซ่อมมือถือ", "ร้านขายยา"};
// Ordered by status code, with code 1 at index 0, so the lookup subtracts one.
constexpr std::array<const char*, 5> kStatusNames = {"ร่าง", "รอตรวจสอบ", "ไม่อนุมัติ", "อนุมัติแล้ว",
                                                     "ยกเลิก"};

}  // namespace

std::string shopPictureName(int index) { return "bench-shop-" + std::to_string(index) + ".jpg"; }

std::string makeShopListReply(std::size_t count) {
    engine::Json shops = engine::Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const int status = static_cast<int>(i % 5) + 1;
        const std::string picture = shopPictureName(static_cast<int>(i % kShopPictures));
        // Parity alternates while the status repeats every five shops, so ten shops in a row cover
        // each status in both forms: i = 0 gives the number 1, i = 5 the text "1".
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

}  // namespace bench

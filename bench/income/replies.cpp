#include "replies.h"

#include "engine/json.h"

namespace bench {

namespace {

constexpr std::size_t kPerDay = 100;

// Amounts as the service writes them: thousands grouped, two decimals.
std::string baht(std::size_t satang) {
    std::string whole = std::to_string(satang / 100);
    for (std::size_t at = whole.size(); at > 3; at -= 3) whole.insert(at - 3, ",");
    const std::size_t cents = satang % 100;
    return whole + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

engine::Json success(engine::Json info) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", std::move(info)}};
}

}  // namespace

std::string owingPictureName(int index) { return "bench-owing-" + std::to_string(index) + ".jpg"; }

std::string rowShopName(std::size_t index) { return "ร้านที่ " + std::to_string(index); }

std::string commissionDetailReply(std::size_t transactions) {
    engine::Json days = engine::Json::array();
    for (std::size_t i = 0; i < transactions; ++i) {
        if (i % kPerDay == 0)
            days.push_back(
                {{"date", "วันที่ " + std::to_string(i / kPerDay + 1)}, {"transaction", engine::Json::array()}});
        const std::size_t amount = 5000 + i * 7919 % 495000;
        days.back()["transaction"].push_back(
            {{"shopName", rowShopName(i + 1)},
             {"time", std::to_string(8 + i % 12) + ":" + std::to_string(10 + i % 50) + " น."},
             {"amount", baht(amount)},
             {"commission", baht(amount / 20)}});
    }
    return success(days).dump();
}

std::string outstandingListReply(std::size_t shops) {
    engine::Json list = engine::Json::array();
    std::size_t total = 0;
    for (std::size_t i = 0; i < shops; ++i) {
        const std::size_t amount = 5000 + i * 7919 % 495000;
        total += amount;
        const std::string picture = owingPictureName(static_cast<int>(i % kOwingPictures));
        list.push_back({{"shopId", std::to_string(i + 1)},
                        {"shopName", rowShopName(i + 1)},
                        {"shopPict", picture},
                        {"shopPictUrl", "https://pictures.bench.invalid/" + picture},
                        {"amount", baht(amount)},
                        {"commission", baht(amount / 20)},
                        {"mobile", "08" + std::to_string(10000000 + i)}});
    }
    return success(engine::Json::array({{{"totalQuantity", std::to_string(shops)},
                                         {"totalAmount", baht(total)},
                                         {"totalCommission", baht(total / 20)},
                                         {"shoplist", std::move(list)}}}))
        .dump();
}

}  // namespace bench

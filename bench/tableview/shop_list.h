// The agent's shop list as the service sends it (the `myshoplist` reply) and as the list tab
// reads it: the reply's text for any number of made-up shops, and its decoding into records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct ShopRecord {
    std::int64_t shopId = 0;
    std::string shopName;
    std::string shopPictUrl;
    std::string shopPict;
    std::string provinceName;
    std::string statusName;
    int shopStatus = 0;
};

// How many different shop pictures the made-up shops share; shop i shows picture i % this.
inline constexpr int kShopPictures = 24;
std::string shopPictureName(int index);

// A "0000" reply with `count` shops in `returnInfo`. Numbers come now as numbers, now as texts,
// as the service sends them.
std::string makeShopListReply(std::size_t count);

// The records of a reply, in order; none when it is no JSON or not "0000".
std::vector<ShopRecord> decodeShopList(const std::string& body);

}  // namespace bench

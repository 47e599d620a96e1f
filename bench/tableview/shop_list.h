// The agent's shop list as the service sends it (the `myshoplist` reply), for any number of
// made-up shops.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// How many different shop pictures the made-up shops share; shop i shows picture i % this.
inline constexpr int kShopPictures = 24;
std::string shopPictureName(int index);

// A "0000" reply with `count` shops in `returnInfo`. Numbers come now as numbers, now as texts,
// as the service sends them.
std::string makeShopListReply(std::size_t count);

}  // namespace bench

// The replies that the benchmark hands the income screens, as the service sends them: a
// period's transactions a hundred a day, and the shops that owe, with pictures that are in the
// picture cache before the run.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

std::string commissionDetailReply(std::size_t transactions);
std::string outstandingListReply(std::size_t shops);

// The shops' pictures: shop i shows picture i % kOwingPictures.
inline constexpr int kOwingPictures = 24;
std::string owingPictureName(int index);

// The name of row i, from 1, in both replies.
std::string rowShopName(std::size_t index);

}  // namespace bench

// One row of the agent's shop list, drawn as the list tab draws it: the shop's circular avatar
// at the left (createAvatar at 100 × 100, shown at 75%), the name in bold, the province line and
// the status text in the colour of its code.
#pragma once

#include "shop_list.h"

#include "engine/engine.h"

namespace bench {

inline constexpr double kShopRowHeight = 100;

void drawShopRow(engine::Engine& engine, engine::Group& row, const ShopRecord& shop, double width);

}  // namespace bench

/*
 * Fills a group supplied by the caller with one shop's avatar and text lines, placed relative to
 * that group. Texts are anchored at their top left, so x and y mark where they start. The status
 * line is two texts side by side, as a text has a single colour, and the label's measured width
 * decides where the second begins.
 */
#include "shop_row.h"

#include "app/lib_util/avatar.h"

namespace bench {

namespace {

constexpr double kAvatarScale = 0.75;
// An avatar 100 wide at 0.75 covers 75 points after a margin of 10, so it ends at 85 and leaves 10
// before the text.
constexpr double kTextLeft = 95;
const engine::Color kGrey = engine::Color::rgb255(128, 128, 128);

engine::Color statusColor(int status) {
    switch (status) {
        case 1: return engine::Color::rgb255(0x73, 0x5C, 0x5C);
        case 2: return engine::Color::rgb255(0xEB, 0x7E, 0x09);
        case 3:
        case 5: return engine::Color::rgb255(0xFC, 0x12, 0x12);
        case 4: return engine::Color::rgb255(0x00, 0xA7, 0x14);
        default: return engine::Color::black();
    }
}

std::shared_ptr<engine::Text> newLeftText(engine::Group& row, std::string text, double x, double y,
                                          engine::TextStyle style) {
    auto label = engine::newText(row, std::move(text), x, y, std::move(style));
    label->anchorX = label->anchorY = 0;
    return label;
}

}  // namespace

void drawShopRow(engine::Engine& engine, engine::Group& row, const ShopRecord& shop, double width) {
    auto avatar = orvani::lib_util::createAvatar(engine, shop.shopPictUrl, shop.shopPict, 10 + 50 * kAvatarScale,
                                                 kShopRowHeight / 2);
    avatar->xScale = avatar->yScale = kAvatarScale;
    row.insert(avatar);

    // Keeps 10 points free at the right: a row 320 wide lets the name wrap at 320 - 95 - 10 = 215.
    const double textWidth = width - kTextLeft - 10;
    newLeftText(row, shop.shopName, kTextLeft, 10, {engine::Font::systemBold(), 16, textWidth});
    newLeftText(row, "จังหวัด " + shop.provinceName, kTextLeft, 52, {engine::Font::system(), 14})->color = kGrey;
    auto label = newLeftText(row, "สถานะ ", kTextLeft, 72, {engine::Font::system(), 14});
    label->color = kGrey;
    auto status = newLeftText(row, shop.statusName, kTextLeft + label->contentSize().width, 72,
                              {engine::Font::systemBold(), 14});
    status->color = statusColor(shop.shopStatus);
}

}  // namespace bench

#include "tab_content.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "engine/widgets/table_view.h"
#include "list_kit.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvani {

namespace {

constexpr double kCountStripHeight = 30;
constexpr double kBottomGap = 60;
constexpr double kRowHeight = 100;

// The shops of one reply, where the reply holds them, so that 50,000 shops cost no copy of any;
// a row knows its shop by its place in the list. The table's callbacks share it; the shops come
// in with the reply.
struct ShopList {
    json::Records shops;
};

// The service names no status outside 1 to 5; such a status is shown in the row's dark grey.
engine::Color statusColor(std::optional<double> status) {
    if (status == 1) return engine::Color::rgb255(0x73, 0x5C, 0x5C);
    if (status == 2) return engine::Color::rgb255(0xEB, 0x7E, 0x09);
    if (status == 3 || status == 5) return engine::Color::rgb255(0xFC, 0x12, 0x12);
    if (status == 4) return engine::Color::rgb255(0x00, 0xA7, 0x14);
    return theme::kDarkGrey;
}

std::string countText(size_t count) { return "ทั้งหมด " + std::to_string(count) + " ร้านค้า"; }

void drawShop(App& app, engine::Group& row, const engine::TableRow& info, const json::Value& shop) {
    drawAvatarRow(app, row, info.width, info.height,
                  {.pictureUrl = json::text(shop, "shopPictUrl"),
                   .pictureName = json::text(shop, "shopPict"),
                   .title = json::text(shop, "shopName"),
                   .lines = {{{"จังหวัด " + json::text(shop, "provinceName"), kRowGrey}},
                             {{"สถานะ", kRowGrey},
                              {json::text(shop, "statusName"), statusColor(json::number(json::field(shop, "shopStatus"))),
                               true}}}});
}

void openShop(App& app, const json::Value& shop) {
    // The editor and every screen visited before it start afresh.
    app.scenes().removeHidden();
    goTo(app, "view.editshop", Move::Forward,
         {{"title", "แก้ไขข้อมูลร้านค้า"},
          {"shopName", json::text(shop, "shopName")},
          {"shopid", json::identifier(shop, "shopId")},
          {"page", "invitelist"}});
}

}  // namespace

void inviteList(App& app, double, double y, engine::Group& group) {
    const MyApp& my = app.myapp;
    auto strip = engine::newRect(group, 0, y, my.width, kCountStripHeight);
    strip->anchorX = strip->anchorY = 0;
    strip->fill = engine::Color::white();
    auto count = engine::newText(group, countText(0), 10, y + kCountStripHeight / 2, {engine::Font::system(), 14});
    count->anchorX = 0;
    count->color = theme::kDarkGrey;

    // The rows read the shops that the reply brings; the table owns them with its callbacks.
    auto shops = std::make_shared<ShopList>();
    const double top = y + kCountStripHeight;
    const engine::TableView table = engine::newTableView(
        app.engine, group,
        {.left = 0,
         .top = top,
         .width = my.width,
         .height = std::max(0.0, my.height - kBottomGap - top),
         .onRowRender = [&app, shops](const std::shared_ptr<engine::Group>& row,
                                      const engine::TableRow& info) { drawShop(app, *row, info, shops->shops[static_cast<size_t>(info.data)]); },
         .onRowTouch = [&app, shops](const engine::TableRow& info, engine::TouchPhase phase) {
             if (phase == engine::TouchPhase::Ended) openShop(app, shops->shops[static_cast<size_t>(info.data)]);
         }});

    // The reply may come after the agent has left the tab; the weak handles make that harmless.
    app.api->myshoplist(
        app.api->withMember(engine::Json::object()),
        [&app, tab = engine::weak(std::static_pointer_cast<engine::Group>(group.shared_from_this())),
         countLabel = engine::weak(count), table, list = std::weak_ptr(shops)](Reply reply) {
            auto group = tab.lock();
            auto label = countLabel.lock();
            auto shops = list.lock();
            if (!group || !label || !shops) return;
            if (hasCode(reply, "0010")) {
                showFaintMessage(app, *group, json::returnMessage(reply));
                return;
            }
            if (!hasCode(reply, "0000")) {
                showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                return;
            }
            shops->shops = replyList(reply);
            const size_t count = shops->shops.size();
            table.insertRows(count, {.height = kRowHeight,
                                     .color = engine::Color::white(),
                                     .lineColor = engine::Color::black(0.1),
                                     .data = 0});
            label->setText(countText(count));
        });
}

}  // namespace orvani

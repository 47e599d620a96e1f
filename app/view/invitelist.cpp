#include "tab_content.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "engine/widgets/table_view.h"
#include "list_kit.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvani {

namespace {

constexpr double kCountStripHeight = 30;
constexpr double kBottomGap = 60;
constexpr double kRowHeight = 100;

struct Shop {
    std::string shopId;
    std::string shopName;
    std::string shopPictUrl;
    std::string shopPict;
    std::string provinceName;
    std::string statusName;
    std::optional<double> shopStatus;
};

Shop shopOf(const engine::Json& record) {
    return {json::text(record, "shopId"),       json::text(record, "shopName"),
            json::text(record, "shopPictUrl"),  json::text(record, "shopPict"),
            json::text(record, "provinceName"), json::text(record, "statusName"),
            json::number(json::field(record, "shopStatus"))};
}

// The service names no status outside 1 to 5; such a status is shown in the row's dark grey.
engine::Color statusColor(std::optional<double> status) {
    if (status == 1) return engine::Color::rgb255(0x73, 0x5C, 0x5C);
    if (status == 2) return engine::Color::rgb255(0xEB, 0x7E, 0x09);
    if (status == 3 || status == 5) return engine::Color::rgb255(0xFC, 0x12, 0x12);
    if (status == 4) return engine::Color::rgb255(0x00, 0xA7, 0x14);
    return theme::kDarkGrey;
}

std::string countText(size_t count) { return "ทั้งหมด " + std::to_string(count) + " ร้านค้า"; }

void drawShop(App& app, engine::Group& row, const engine::TableRow& info, const Shop& shop) {
    drawAvatarRow(app, row, info.width, info.height,
                  {.pictureUrl = shop.shopPictUrl,
                   .pictureName = shop.shopPict,
                   .title = shop.shopName,
                   .lines = {{{"จังหวัด " + shop.provinceName, kRowGrey}},
                             {{"สถานะ", kRowGrey}, {shop.statusName, statusColor(shop.shopStatus), true}}}});
}

void openShop(App& app, const Shop& shop) {
    // The editor and every screen visited before it start afresh.
    app.scenes().removeHidden();
    goTo(app, "view.editshop", Move::Forward,
         {{"title", "แก้ไขข้อมูลร้านค้า"}, {"shopName", shop.shopName}, {"shopid", shop.shopId}, {"page", "invitelist"}});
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
    auto shops = std::make_shared<std::vector<Shop>>();
    const double top = y + kCountStripHeight;
    const engine::TableView table = engine::newTableView(
        app.engine, group,
        {.left = 0,
         .top = top,
         .width = my.width,
         .height = std::max(0.0, my.height - kBottomGap - top),
         .onRowRender = [&app, shops](const std::shared_ptr<engine::Group>& row,
                                      const engine::TableRow& info) { drawShop(app, *row, info, shops->at(info.index)); },
         .onRowTouch = [&app, shops](const engine::TableRow& info, engine::TouchPhase phase) {
             if (phase == engine::TouchPhase::Ended) openShop(app, shops->at(info.index));
         }});

    // The reply may come after the agent has left the tab; the weak handles make that harmless.
    app.api->myshoplist(
        app.api->withMember(engine::Json::object()),
        [&app, tab = engine::weak(std::static_pointer_cast<engine::Group>(group.shared_from_this())),
         countLabel = engine::weak(count), table, rows = std::weak_ptr(shops)](const Reply& reply) {
            auto group = tab.lock();
            auto label = countLabel.lock();
            auto shops = rows.lock();
            if (!group || !label || !shops) return;
            if (hasCode(reply, "0010")) {
                showFaintMessage(app, *group, json::returnMessage(reply));
                return;
            }
            if (!hasCode(reply, "0000")) {
                showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                return;
            }
            for (const engine::Json& record : replyRecords(reply)) shops->push_back(shopOf(record));
            for (size_t i = 0; i < shops->size(); ++i)
                table.insertRow({.height = kRowHeight,
                                 .color = engine::Color::white(),
                                 .lineColor = engine::Color::black(0.1),
                                 .data = static_cast<std::int64_t>(i)});
            label->setText(countText(shops->size()));
        });
}

}  // namespace orvani

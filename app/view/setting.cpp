/*
 * Draws the settings tab into a group supplied by the caller: a white band with avatar and member
 * name, and below it a table of actions. The actions come from the constant kRows, and the row
 * index links a table row to its entry both when drawing and when touched. A touch leads to the
 * entry's scene, after clearing stored sign-in data if the entry signs out.
 */
#include "tab_content.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/lib_util/avatar.h"
#include "app/theme.h"
#include "engine/widgets/table_view.h"

#include <array>

namespace orvani {

namespace {

constexpr double kBandHeight = 100;
constexpr double kRowHeight = 45;
constexpr double kBottomBarHeight = 49;

// One action of the table. signsOut adds the clearing of stored data to the scene change that
// every entry makes.
struct SettingRow {
    const char* icon;
    const char* label;
    const char* scene;
    Move move;
    bool signsOut;
};

// The order here is the order on screen. The size is part of the type, so a further entry needs
// the 2 raised as well.
constexpr std::array<SettingRow, 2> kRows = {{
    {"assets/chgpassword_icon.png", "เปลี่ยนรหัสผ่าน", "view.changepass", Move::Forward, false},
    {"assets/logout-icon.png", "ออกจากระบบ", "view.login", Move::Fade, true},
}};

void renderRow(App& app, engine::Group& row, const engine::TableRow& info) {
    // The index is not checked, which holds because setting() inserts exactly kRows.size() rows.
    const SettingRow& r = kRows[info.index];
    const double middle = info.height / 2;
    auto icon = engine::newImage(row, app.platform.pathFor(r.icon, engine::Folder::Package), 20, 20);
    icon->x = 25;
    icon->y = middle;
    auto label = engine::newText(row, r.label, 45, middle, {engine::Font::system(), 14});
    label->anchorX = 0;
    label->color = theme::kDarkGrey;
    auto arrow = engine::newText(row, ">", info.width - 15, middle, {engine::Font::system(), 14});
    arrow->anchorX = 1;
    arrow->color = theme::kDarkGrey;
}

void touchRow(App& app, const engine::TableRow& info) {
    const SettingRow& r = kRows[info.index];
    // Done before the scene change, so the login view is entered with the user type and password
    // already blank. Both are overwritten with empty strings, and no other key is touched here.
    if (r.signsOut) {
        app.db.SET_DATA("user_type", "");
        app.db.SET_DATA("password", "");
    }
    goTo(app, r.scene, r.move, {{"scenes", "setting"}});
}

}  // namespace

void setting(App& app, double, double y, engine::Group& group) {
    const MyApp& my = app.myapp;
    auto band = engine::newRect(group, 0, y, my.width, kBandHeight);
    band->anchorX = band->anchorY = 0;
    band->fill = engine::Color::white();

    const double avatarSize = 100 * 0.75;
    auto avatar = lib_util::createAvatar(app.engine, "assets/avatar-sample.jpg", "avatar-sample.jpg", 0, 0);
    avatar->xScale = avatar->yScale = 0.75;
    // x is the centre, so half the scaled size is added to the margin: 15 + 37.5 = 52.5.
    avatar->x = 15 + avatarSize / 2;
    avatar->y = y + kBandHeight / 2;
    group.insert(avatar);

    const double nameLeft = 15 + avatarSize + 15;
    // Covers both a missing and an empty name; the null test has to come first, as the second test
    // dereferences.
    const std::string name = my.memberName && !my.memberName->empty() ? *my.memberName : "Guest";
    // The name starts at 15 + 75 + 15 = 105 and keeps 15 free at the right, so it gets 200 on a
    // screen 320 wide.
    auto label = engine::newText(group, name, nameLeft, y + kBandHeight / 2,
                                 {engine::Font::systemBold(), 16, my.width - nameLeft - 15, engine::Align::Left});
    label->anchorX = 0;
    label->color = engine::Color::black(0.8);

    const double tableTop = y + kBandHeight + 7;
    // The height stops short of the bottom bar. With y = 64 on a screen 568 high, the table starts
    // at 171 and is 568 - 49 - 171 = 348 high.
    auto table = engine::newTableView(app.engine, group,
                                      {.left = 0,
                                       .top = tableTop,
                                       .width = my.width,
                                       .height = my.height - kBottomBarHeight - tableTop,
                                       .background = theme::kPageGreyBlue,
                                       .onRowRender = [&app](const std::shared_ptr<engine::Group>& row,
                                                             const engine::TableRow& info) { renderRow(app, *row, info);
                                       },
                                       .onRowTouch = [&app](const engine::TableRow& info, engine::TouchPhase phase) {
                                           if (phase == engine::TouchPhase::Ended) touchRow(app, info);
                                       }});
    for (size_t i = 0; i < kRows.size(); ++i)
        table.insertRow({.height = kRowHeight, .color = engine::Color::white(), .lineColor = engine::Color::black(0.1),
                         .data = static_cast<std::int64_t>(i)});
}

}  // namespace orvani

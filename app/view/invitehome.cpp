/*
 * Fills a tab with a darkened picture, a heading, a paragraph and a button that opens
 * view.createshop from below.
 */
#include "tab_content.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "engine/widgets/button.h"

namespace orvani {

void inviteHome(App& app, double, double y, engine::Group& group) {
    const MyApp& my = app.myapp;
    const double top = y - 15;
    // The picture starts 15 above y and ends 45 above the screen's bottom: with a height of 480
    // and y of 100 it runs from 85 to 435.
    const double height = my.height - (y + 30);

    auto poster = engine::newImage(group, app.platform.pathFor("assets/inviteHome.png", engine::Folder::Package),
                                   my.width, height);
    poster->anchorX = poster->anchorY = 0;
    poster->y = top;
    // Same rectangle as the poster and added right after it, so it darkens the picture but not the
    // texts that follow.
    auto veil = engine::newRect(group, 0, top, my.width, height);
    veil->anchorX = veil->anchorY = 0;
    veil->fill = engine::Color::black(0.7);

    auto heading = engine::newText(group, "แนะนำร้านค้าใหม่", 20, y + 20, {engine::Font::systemBold(), 24});
    heading->anchorX = heading->anchorY = 0;
    heading->color = engine::Color::white();
    auto text = engine::newText(group, "แนะนำร้านค้า มาเป็นส่วนหนึ่งของครอบครัวออร์วานี และรับสิทธิประโยชน์มากมาย", 20,
                                y + 60, {engine::Font::system(), 16, my.width - 40, engine::Align::Left});
    text->anchorX = text->anchorY = 0;
    text->color = engine::Color::white();

    auto button = whiteButton("แนะนำเลย!", my.width - 40, 45,
                              [&app] { goTo(app, "view.createshop", Move::OpenFromBelow); });
    button.font = engine::Font::systemBold();
    // Placed by a share of the screen height, so unlike the texts it does not move with y.
    engine::newButton(app.engine, group, my.centerX, my.height * 0.76, std::move(button));
}

}  // namespace orvani

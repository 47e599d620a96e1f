/*
 * Builds the parts that screens share: a navigation bar, a back control, button specs and scene
 * changes. A screen makes the bar first and then passes its group to addBackControl, which adds
 * the touch area and the arrow to that same group. The button functions only fill in a spec,
 * leaving the button itself to the caller. goTo has sceneMove turn a Move into an effect and a
 * time, and hands the result to the app's scenes.
 */
#include "ui.h"

#include "app/app.h"
#include "app/theme.h"

namespace orvani {

namespace {
// The bar is centred at (64 + 40) × 0.3 points, so it reaches up behind the status bar.
constexpr double kBarCentreY = 31.2;
// Puts the title's centre at 46.2, whatever the height of the status bar.
constexpr double kTitleBelowCentre = 15;
}  // namespace

// The bar grows around its fixed centre, so half of any extra height goes below: a status bar of
// 20 gives 84, with the lower edge at 31.2 + 42 = 73.2.
double navigationBarHeight(const App& app) { return 64 + app.myapp.statusBarHeight; }

std::shared_ptr<engine::Group> newNavigationBar(App& app, const NavigationBarOptions& options) {
    const MyApp& my = app.myapp;
    app.log("statusBarHeight: " + std::to_string(my.statusBarHeight));
    app.log("navigationBarHeight: " + std::to_string(navigationBarHeight(app)));
    app.log("contentWidth: " + std::to_string(my.width));
    app.log("platformName: " + my.platformName);

    auto group = engine::Group::make();
    auto bar = engine::newRect(*group, my.centerX, kBarCentreY, my.width, navigationBarHeight(app));
    bar->fill = theme::kBrandBlue;
    auto title = engine::newText(*group, options.title, my.centerX, kBarCentreY + kTitleBelowCentre,
                                 {options.font.value_or(engine::Font::systemBold()), options.fontSize});
    title->color = my.white;
    return group;
}

void addBackControl(App& app, engine::Group& bar, std::function<void()> onBack) {
    auto area = engine::newRect(bar, 0, 68.2, 80, navigationBarHeight(app));
    // The anchors make the position the lower left corner, so the area grows upwards with the
    // bar's height while its lower edge stays at 68.2.
    area->anchorX = 0;
    area->anchorY = 1;
    area->fill = engine::Color::white(0.01);
    area->addTouchListener([onBack = std::move(onBack)](const engine::TouchEvent& e) {
        // Each phase is reported as handled, but only the end of the touch goes back.
        if (e.phase == engine::TouchPhase::Ended) onBack();
        return true;
    });
    auto arrow = engine::newImage(bar, app.platform.pathFor("assets/arrow_left.png", engine::Folder::Package), 35, 35);
    arrow->anchorX = 0;
    arrow->anchorY = 1;
    arrow->x = 8;
    arrow->y = 63.2;
}

engine::ButtonSpec orangeButton(std::string label, double width, double height, std::function<void()> onRelease) {
    return {.label = std::move(label),
            .width = width,
            .height = height,
            .cornerRadius = 4,
            .fill = theme::kOrange,
            .fillPressed = theme::kOrangePressed,
            .labelColor = engine::Color::white(),
            .labelColorPressed = engine::Color::white(),
            .fontSize = 16,
            .onRelease = std::move(onRelease)};
}

// Only the fill reacts to a press; the label keeps its blue.
engine::ButtonSpec whiteButton(std::string label, double width, double height, std::function<void()> onRelease) {
    return {.label = std::move(label),
            .width = width,
            .height = height,
            .cornerRadius = 8,
            .fill = engine::Color::white(),
            .fillPressed = engine::Color::white(0.8),
            .labelColor = theme::kBrandBlue,
            .labelColorPressed = theme::kBrandBlue,
            .fontSize = 18,
            .onRelease = std::move(onRelease)};
}

engine::SceneOptions sceneMove(Move move, engine::Json params) {
    switch (move) {
        case Move::Back: return {engine::Effect::SlideRight, 200, std::move(params)};
        case Move::Forward: return {engine::Effect::SlideLeft, 200, std::move(params)};
        case Move::ForwardSlow: return {engine::Effect::SlideLeft, 400, std::move(params)};
        case Move::OpenFromBelow: return {engine::Effect::SlideUp, 400, std::move(params)};
        case Move::CloseToBelow: return {engine::Effect::SlideDown, 400, std::move(params)};
        case Move::Fade: return {engine::Effect::CrossFade, 200, std::move(params)};
    }
    // Reached only by a value outside the enum; the params are then dropped.
    return {};
}

void goTo(App& app, const std::string& scene, Move move, engine::Json params) {
    app.scenes().gotoScene(scene, sceneMove(move, std::move(params)));
}

}  // namespace orvani

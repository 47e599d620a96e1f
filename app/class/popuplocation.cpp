#include "popuplocation.h"

#include "app/app.h"
#include "engine/map_view.h"
#include "engine/text_field.h"
#include "engine/widgets/button.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace orvani {

namespace {

constexpr double kVeilFadeMs = 100;
constexpr double kPanelFadeMs = 300;
constexpr double kCloseFadeMs = 300;
constexpr double kPanelWidth = 280;
constexpr double kPanelHeight = 300;
constexpr double kMapHeight = 150;
constexpr double kButtonWidth = 80;
constexpr double kButtonHeight = 40;
constexpr engine::Color kConfirmGreen = engine::Color::rgb255(46, 174, 82);
constexpr engine::Color kCancelRed = engine::Color::rgb255(226, 50, 50);

double degrees(const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

engine::ButtonSpec popupButton(std::string label, engine::Color fill, std::function<void()> onRelease) {
    return {.label = std::move(label),
            .width = kButtonWidth,
            .height = kButtonHeight,
            .cornerRadius = 4,
            .fill = fill,
            .fillPressed = engine::Color{fill.r, fill.g, fill.b, 0.5},
            .labelColor = engine::Color::white(),
            .labelColorPressed = engine::Color::white(),
            .fontSize = 16,
            .onRelease = std::move(onRelease)};
}

// What the buttons and the fades share. They hold it strongly, so that the popup keeps working
// when the editor drops its PopupLocation object; it holds the display objects only weakly.
struct State {
    App& app;
    engine::Weak<engine::Group> parent;
    PopupLocationHooks hooks;
    engine::Weak<engine::Group> popup;
    engine::Weak<engine::Rect> veil;
    engine::Weak<engine::Group> panel;
    bool closing = false;
};

void close(const std::shared_ptr<State>& state) {
    auto popup = state->popup.lock();
    if (!popup || state->closing) return;
    state->closing = true;
    engine::Tweens& tweens = state->app.engine.tweens();
    // The fade-ins may still run; the group's own fade takes over from where they are.
    if (auto veil = state->veil.lock()) tweens.cancelAll(*veil);
    if (auto panel = state->panel.lock()) tweens.cancelAll(*panel);
    // Once the popup is gone with its screen, the tween ends without this, and nobody hears
    // of a popup that closed on a screen no longer there.
    tweens.to(popup, {.time = kCloseFadeMs, .alpha = 0, .onComplete = [state, weakPopup = state->popup] {
                          if (auto popup = weakPopup.lock()) popup->removeSelf();
                          if (state->hooks.closed) state->hooks.closed();
                      }});
}

void confirm(const std::shared_ptr<State>& state) {
    if (state->closing || state->popup.expired()) return;
    const PositionText position = state->hooks.devicePosition ? state->hooks.devicePosition() : PositionText{};
    if (state->hooks.confirmed) state->hooks.confirmed(position);
    close(state);
}

void closeKeyboard(App& app) {
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(app.stage(), fields);
    for (const auto& field : fields) field->setFocus(false);
}

class Popup final : public PopupLocation {
public:
    Popup(App& app, engine::Group& parent, PopupLocationHooks hooks)
        : state_(std::make_shared<State>(State{app, engine::weak(std::static_pointer_cast<engine::Group>(
                                                        parent.shared_from_this())),
                                               std::move(hooks)})) {}

    std::shared_ptr<engine::Group> create(const engine::Json&) override {
        if (auto open = state_->popup.lock()) return open;
        auto parent = state_->parent.lock();
        if (!parent) return nullptr;
        App& app = state_->app;
        const MyApp& my = app.myapp;
        state_->closing = false;

        auto popup = engine::newGroup(*parent);
        auto veil = engine::newRect(*popup, my.centerX, my.centerY, my.width, my.height);
        veil->fill = engine::Color::black(0.7);
        veil->alpha = 0;
        veil->hitTestable = true;
        veil->addTouchListener([&app](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) closeKeyboard(app);
            return true;
        });
        app.engine.tweens().to(veil, {.time = kVeilFadeMs, .alpha = 1});

        auto panel = engine::newGroup(*popup);
        panel->alpha = 0;
        auto face = engine::newRect(*panel, my.centerX, my.centerY, kPanelWidth, kPanelHeight);
        face->cornerRadius = 10;
        // Touches on the panel itself stop here, so that they do not count as touches on the veil.
        face->addTouchListener([](const engine::TouchEvent&) { return true; });
        const double panelTop = my.centerY - kPanelHeight / 2;
        const double mapBottom = my.centerY + kMapHeight / 2;
        engine::newText(*panel, "กำหนดตำแหน่งร้าน", my.centerX, (panelTop + my.centerY - kMapHeight / 2) / 2,
                        {engine::Font::system(), 20})
            ->color = engine::Color::black();

        // The map shows where the phone was at the opening; later reports do not move it.
        const PositionText position = state_->hooks.devicePosition ? state_->hooks.devicePosition() : PositionText{};
        const engine::GeoPoint here{degrees(position.latitude), degrees(position.longitude)};
        auto map = engine::newMapView(*panel, my.centerX, my.centerY, kPanelWidth, kMapHeight);
        map->centre = here;
        map->marker = here;

        const double buttonsY = (mapBottom + panelTop + kPanelHeight) / 2;
        const double offset = kPanelWidth / 4;
        engine::newButton(app.engine, *panel, my.centerX - offset, buttonsY,
                          popupButton("ยืนยัน", kConfirmGreen, [state = state_] { confirm(state); }));
        engine::newButton(app.engine, *panel, my.centerX + offset, buttonsY,
                          popupButton("ยกเลิก", kCancelRed, [state = state_] { close(state); }));
        app.engine.tweens().to(panel, {.time = kPanelFadeMs, .alpha = 1});

        state_->popup = engine::weak(popup);
        state_->veil = engine::weak(veil);
        state_->panel = engine::weak(panel);
        return popup;
    }

    void destroy() override { close(state_); }

private:
    std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<PopupLocation> PopupLocation::make(App& app, engine::Group& parent, PopupLocationHooks hooks) {
    return std::make_unique<Popup>(app, parent, std::move(hooks));
}

std::string fourDecimals(double degrees) {
    if (!std::isfinite(degrees)) return "0.0000";
    // The shortest decimal that reads back as the same double is rounded, half away from zero,
    // so that a reported 13.00025 gives 13.0003 although its binary value lies just below.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(degrees), std::chars_format::fixed);
    const std::string shortest(buffer, written.ptr);
    const size_t point = shortest.find('.');
    std::string fraction = point == std::string::npos ? "" : shortest.substr(point + 1);
    const bool up = fraction.size() > 4 && fraction[4] >= '5';
    fraction.resize(4, '0');
    std::string digits = shortest.substr(0, point) + fraction;
    if (up) {
        size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[i - 1];
    }
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    const size_t whole = digits.size() - 4;
    return (degrees < 0 && !zero ? "-" : "") + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace orvani

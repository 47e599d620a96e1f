#include "keyboard_slide.h"

#include "app/app.h"

#include <algorithm>
#include <vector>

namespace orvani {

namespace {

constexpr double kSlideMs = 200;
constexpr double kShare = 0.3;
// A field keeps this much room above it, under the status bar, when the screen slides up.
constexpr double kRoomAbove = 8;

}  // namespace

void KeyboardSlide::up(const engine::TextField& field) const {
    cancelPendingRest();
    auto screen = screen_.lock();
    if (!app_ || !screen) return;
    // Where the field's top is with the screen at rest.
    const double top = field.contentBounds().yMin - screen->y;
    const double room = std::max(0.0, top - app_->myapp.statusBarHeight - kRoomAbove);
    slideTo(-std::min(kShare * app_->myapp.height, room));
}

void KeyboardSlide::rest() const {
    cancelPendingRest();
    slideTo(0);
    auto screen = screen_.lock();
    if (!screen) return;
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(*screen, fields);
    for (const auto& field : fields) field->setFocus(false);
}

void KeyboardSlide::onInput(const engine::TextField& field, engine::InputPhase phase) const {
    if (phase == engine::InputPhase::Began) {
        up(field);
        return;
    }
    if (phase != engine::InputPhase::Ended || !app_ || !state_) return;
    // When the agent moves to another field, its editing begins right after this one ends:
    // the screen stays up for it.
    cancelPendingRest();
    state_->pendingRest = app_->engine.timers().after(0, [slide = *this] {
        slide.state_->pendingRest.reset();
        slide.rest();
    });
}

void KeyboardSlide::cancelPendingRest() const {
    if (!state_ || !state_->pendingRest || !app_) return;
    app_->engine.timers().cancel(*state_->pendingRest);
    state_->pendingRest.reset();
}

void KeyboardSlide::slideTo(double y) const {
    auto screen = screen_.lock();
    if (!app_ || !screen) return;
    // A slide still on its way gives way to this one.
    if (state_ && state_->tween) app_->engine.tweens().cancel(*state_->tween);
    const engine::TweenId tween = app_->engine.tweens().to(screen, {.time = kSlideMs, .y = y});
    if (state_) state_->tween = tween;
}

}  // namespace orvani

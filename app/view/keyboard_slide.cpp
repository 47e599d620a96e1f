#include "keyboard_slide.h"

#include "app/app.h"

#include <algorithm>
#include <vector>

namespace orvani {

namespace {

constexpr double kSlideMs = 200;
constexpr double kShare = 0.3;
// A field keeps this much room above it, under the status bar, when the screen slides up, and
// below it, over the keyboard.
constexpr double kRoomAbove = 8;
constexpr double kRoomBelow = 8;

}  // namespace

void KeyboardSlide::scrollsIn(const engine::ScrollView& form) const {
    if (state_) state_->form = form;
}

void KeyboardSlide::up(const engine::TextField& field) const {
    cancelPendingRest();
    auto screen = screen_.lock();
    if (!app_ || !screen) return;
    const double height = app_->myapp.height;
    // Where the field is with the screen at rest.
    const engine::Bounds bounds = field.contentBounds();
    const double top = bounds.yMin - screen->y;
    const double bottom = bounds.yMax - screen->y;
    // How far the field can go up and stay under the status bar (less than nothing: it is partly
    // under it already), and how far it must go to clear the keyboard (its top wins for a field
    // too tall for the room between them).
    const double room = top - app_->myapp.statusBarHeight - kRoomAbove;
    const double keyboardTop = height * (1 - app_->platform.keyboardShare(field.keyboard));
    const double lift = std::min(room, std::max(0.0, bottom + kRoomBelow - keyboardTop));

    double slide = std::clamp(room, 0.0, kShare * height);
    // What the slide leaves to do: the form scrolls it while it can, the screen slides the rest.
    double missing = room < 0 ? room : std::max(0.0, lift - slide);
    const engine::ScrollView form = state_ ? state_->form : engine::ScrollView();
    if (missing != 0 && form.group()) {
        const double offset = form.contentOffset();
        const double to = std::clamp(offset + missing, 0.0, std::max(offset, form.maxContentOffset()));
        if (to != offset) form.scrollToY(to, kSlideMs);
        missing -= to - offset;
    }
    if (missing > 0) slide += missing;
    slideTo(-slide);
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

// The slide that keeps the phone's keyboard off a focused field: the screen's content goes up
// by 30 % of the screen height over 200 ms when a field begins editing, and back to its place,
// with the keyboard closed, when the agent touches the background. A field in the top part of
// the screen slides only as far as keeps it below the status bar, so that the slide never takes
// the field being edited off the screen. A field so low that 30 % leaves it under the keyboard
// (the letters keyboard is taller than that) is lifted the rest of the way too: the form it sits
// in scrolls as far as it can, and the screen slides further for what is still missing. The
// slide also comes back whenever the editing ends another way (Return, the back key, an alert
// or a dialog taking the keyboard away) and no other field takes the keyboard at once; a form
// that scrolled for a field stays where it went.
//
// Sign-in, registration and the shop editor share it; copies share one state. It holds the
// screen only weakly, so a late call does nothing.
#pragma once

#include "engine/display.h"
#include "engine/text_field.h"
#include "engine/timers.h"
#include "engine/tweens.h"
#include "engine/widgets/scroll_view.h"

#include <memory>
#include <optional>

namespace orvani {

class App;

class KeyboardSlide {
public:
    KeyboardSlide() = default;
    KeyboardSlide(App& app, const std::shared_ptr<engine::Group>& screen)
        : app_(&app), screen_(screen), state_(std::make_shared<State>()) {}

    // The scroll view that holds the screen's fields, when they sit in one.
    void scrollsIn(const engine::ScrollView& form) const;
    // Up for the field that begins editing.
    void up(const engine::TextField& field) const;
    // Back to the resting place; every field of the screen loses the keyboard focus.
    void rest() const;
    // For a field's listener: slides up when editing begins, back when it ends.
    void onInput(const engine::TextField& field, engine::InputPhase phase) const;

private:
    struct State {
        std::optional<engine::TimerId> pendingRest;
        std::optional<engine::TweenId> tween;
        engine::ScrollView form;
    };
    void slideTo(double y) const;
    void cancelPendingRest() const;

    App* app_ = nullptr;
    engine::Weak<engine::Group> screen_;
    std::shared_ptr<State> state_;
};

}  // namespace orvani

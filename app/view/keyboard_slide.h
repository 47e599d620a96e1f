// The slide that keeps the phone's keyboard off a focused field: the screen's content goes up
// by 30 % of the screen height over 200 ms when a field begins editing, and back to its place,
// with the keyboard closed, when the agent touches the background. Sign-in, registration and
// the shop editor share it. It holds the screen only weakly, so a late call does nothing.
#pragma once

#include "engine/display.h"
#include "engine/text_field.h"

#include <memory>

namespace orvani {

class App;

class KeyboardSlide {
public:
    KeyboardSlide() = default;
    KeyboardSlide(App& app, const std::shared_ptr<engine::Group>& screen) : app_(&app), screen_(screen) {}

    void up() const;
    // Back to the resting place; every field of the screen loses the keyboard focus.
    void rest() const;
    // For a field's listener: slides up when editing begins.
    void onInput(engine::InputPhase phase) const {
        if (phase == engine::InputPhase::Began) up();
    }

private:
    void slideTo(double y) const;

    App* app_ = nullptr;
    engine::Weak<engine::Group> screen_;
};

}  // namespace orvani

/*
 * Slides a weakly held screen group by tweening its y; up and rest both go through slideTo, which
 * checks that app and screen are there.
 */
#include "keyboard_slide.h"

#include "app/app.h"

#include <vector>

namespace orvani {

namespace {

constexpr double kSlideMs = 200;
constexpr double kShare = 0.3;

}  // namespace

// A height of 480 gives -144. Without an app the 0 goes unused, since slideTo returns first.
void KeyboardSlide::up() const { slideTo(-kShare * (app_ ? app_->myapp.height : 0)); }

void KeyboardSlide::rest() const {
    slideTo(0);
    auto screen = screen_.lock();
    if (!screen) return;
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(*screen, fields);
    for (const auto& field : fields) field->setFocus(false);
}

void KeyboardSlide::slideTo(double y) const {
    auto screen = screen_.lock();
    if (!app_ || !screen) return;
    app_->engine.tweens().to(screen, {.time = kSlideMs, .y = y});
}

}  // namespace orvani

#include "tweens.h"

#include <algorithm>

namespace engine {

namespace {

double ease(Easing easing, double t) {
    switch (easing) {
        case Easing::Linear: return t;
        case Easing::OutQuad: return t * (2 - t);
        case Easing::InOutQuad: return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

}  // namespace

TweenId Tweens::to(const std::shared_ptr<DisplayObject>& object, TweenSpec options) {
    const TweenId id = nextId_++;
    // The raw address is only compared, in cancelAll(), and never dereferenced.
    tweens_.push_back(Tween{id, Weak<DisplayObject>(object), object.get(), now_, std::move(options), false, false, {}});
    return id;
}

// The object stays at the values reached so far, and onComplete is not called.
void Tweens::cancel(TweenId id) {
    std::erase_if(tweens_, [id](const Tween& t) { return t.id == id; });
}

void Tweens::cancelAll(const DisplayObject& object) {
    std::erase_if(tweens_, [&](const Tween& t) { return t.address == &object; });
}

bool Tweens::moving() const {
    return std::any_of(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.begun && !t.done; });
}

bool Tweens::movesOutside(const Group& apart) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&apart](const Tween& tween) {
        const auto object = tween.object.lock();
        if (!object || tween.done) return false;
        for (const DisplayObject* at = object.get(); at; at = at->parent())
            if (at == &apart) return false;
        return true;
    });
}

void Tweens::run(double nowMs) {
    now_ = nowMs;
    std::vector<std::function<void()>> completed;
    // onComplete handlers run after the sweep, so they may start or cancel tweens.
    for (auto& tween : tweens_) {
        auto object = tween.object.lock();
        if (!object) continue;
        // With start 1000, delay 200, time 500 and now 1450, elapsed is 250 and t is 0.5, which
        // OutQuad turns into 0.75 of the way.
        const double elapsed = nowMs - tween.start - tween.options.delay;
        if (elapsed < 0) continue;
        if (!tween.begun) {
            // Start values are taken when the tween begins, after its delay.
            tween.begun = true;
            const auto channel = [&](double DisplayObject::*field, const std::optional<double>& target) {
                if (target) tween.channels.push_back({field, (*object).*field, *target});
            };
            channel(&DisplayObject::x, tween.options.x);
            channel(&DisplayObject::y, tween.options.y);
            channel(&DisplayObject::alpha, tween.options.alpha);
            channel(&DisplayObject::xScale, tween.options.xScale);
            channel(&DisplayObject::yScale, tween.options.yScale);
        }
        // A time of zero or less finishes on the first step and avoids a division by zero.
        const double t = tween.options.time <= 0 ? 1 : std::min(1.0, elapsed / tween.options.time);
        const double k = ease(tween.options.easing, t);
        for (const auto& c : tween.channels) (*object).*(c.field) = c.from + (c.to - c.from) * k;
        if (t >= 1) {
            tween.done = true;
            if (tween.options.onComplete) completed.push_back(std::move(tween.options.onComplete));
        }
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done || t.object.expired(); });
    // These handlers have left tweens_ already, so cancelling one of their tweens from an earlier
    // handler no longer stops its call.
    for (auto& fn : completed) guard_ ? guard_(fn) : fn();
}

}  // namespace engine

// Tweens move an object's position, scale or alpha over time on the engine's clock. A tween
// holds its object weakly: when the object is removed the tween ends without its onComplete.
#pragma once

#include "display.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace engine {

using TweenId = std::uint64_t;

// The duration of a tween that names none.
inline constexpr double kDefaultTweenMs = 500;

enum class Easing { Linear, OutQuad, InOutQuad };

struct TweenSpec {
    double time = kDefaultTweenMs;
    double delay = 0;
    std::optional<double> x, y, alpha, xScale, yScale;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
};

class Tweens {
public:
    TweenId to(const std::shared_ptr<DisplayObject>& object, TweenSpec options);
    void cancel(TweenId id);
    void cancelAll(const DisplayObject& object);

    void run(double nowMs);
    bool empty() const { return tweens_.empty(); }
    // True while a tween has begun (its delay is over) and not ended: something on the screen
    // changes from frame to frame. A toast that waits to fade out moves nothing yet.
    bool moving() const;
    // Whether a tween, begun or still in its delay, moves anything that is not inside `apart`
    // (the overlay, whose toast fades on its own while the screen below stands still).
    bool movesOutside(const Group& apart) const;
    // Runs each onComplete; the engine passes its unhandled-error sink.
    void setGuard(std::function<void(const std::function<void()>&)> guard) { guard_ = std::move(guard); }

private:
    struct Channel {
        double DisplayObject::*field;
        double from, to;
    };
    struct Tween {
        TweenId id;
        Weak<DisplayObject> object;
        const DisplayObject* address;
        double start;
        TweenSpec options;
        bool begun = false;
        bool done = false;
        std::vector<Channel> channels;
    };

    double now_ = 0;
    TweenId nextId_ = 1;
    std::vector<Tween> tweens_;
    std::function<void(const std::function<void()>&)> guard_;
};

}  // namespace engine

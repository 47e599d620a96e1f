// Scrolling along one axis, shared by the widgets that scroll (table view, scroll view, picker
// wheel) so that they all feel the same: an offset kept between 0 and a maximum, a finger that
// drags it, a glide after a quick release that slows down evenly, eased moves to a target, and
// mouse wheel turns that travel with the same deceleration as a glide, all on the engine's clock.
//
// Dos and don'ts:
// - Keep it inside the widget's state and attach() it once the widget's group exists. The tick
//   it is given must reach the state through a weak handle; removing the group stops it.
// - Change the offset only through it: apply() hears of every change, and nothing else moves.
// - Positions along the axis are in the widget's own coordinates; the tap slop is measured in
//   content points.
#pragma once

#include "../display.h"
#include "../engine.h"
#include "../timers.h"
#include "../touch.h"

#include <functional>
#include <memory>
#include <optional>

namespace engine {

class KineticScroll {
public:
    // What a lifted finger did.
    struct Release {
        bool dragged = false;  // moved kTapSlop or more: no tap
        bool tap = false;      // a still release that did not stop a motion
    };

    KineticScroll(Engine& engine, std::function<void(double offset)> apply);

    // The group whose removal stops every motion, and the call, made each frame of a motion,
    // that reaches step() through the widget's state.
    void attach(const std::shared_ptr<DisplayObject>& owner, std::function<void()> tick);
    void step();
    // Where a motion may come to rest (a picker wheel's rows); by default anywhere.
    void setRest(std::function<double(double)> rest) { rest_ = std::move(rest); }
    // The offset is kept between 0 and this; a smaller maximum pulls it back at once.
    void setMaxOffset(double max);
    double maxOffset() const { return maxOffset_; }

    double offset() const { return offset_; }
    // Where the offset will stop: the end of the running motion, or the offset itself.
    double restingOffset() const;
    bool moving() const { return motion_.has_value(); }

    // To y (clamped) at once when timeMs is 0, otherwise easing out over timeMs.
    void scrollTo(double y, double timeMs);
    // To y (clamped), slowing down as a glide does.
    void travelTo(double y);
    void stop();
    // A wheel turn: positive dy scrolls the offset up (the content moves up). Turns in quick
    // succession add up.
    void wheel(double dy);

    // The finger, one at a time; `along` is its position on the axis in the widget's coordinates.
    bool holds(int id) const { return finger_ && finger_->id == id; }
    bool hasFinger() const { return finger_.has_value(); }
    bool dragging() const { return finger_ && finger_->dragging; }
    void press(const TouchEvent& e, double along);
    void move(const TouchEvent& e, double along);
    Release lift(const TouchEvent& e, double along);
    // The finger's touch went elsewhere: the offset comes to rest where it may.
    void cancelFinger();

    // The whole of a touch for a widget whose listener takes every touch that begins in it (a
    // second finger is taken and ignored): what the listener returns, and whether it was a tap.
    enum class Follow { NotOurs, Taken, Tapped };
    Follow follow(const TouchEvent& e, double along);

private:
    struct Motion {
        double from, to, start, time;
    };
    struct Finger {
        int id = 0;
        Point start;  // content points, for the tap slop
        double startAlong = 0;
        double startOffset = 0;
        bool stoppedMotion = false;
        bool dragging = false;
        double lastAlong = 0, lastMoveTime = 0;
        // The speed between the last two frames in which the finger was seen, in the widget's
        // points per ms, positive when it moves down the axis.
        double sampleAlong = 0, sampleTime = 0;
        double velocity = 0;
    };

    void setOffset(double y);
    double clamped(double y) const;
    double rest(double y) const { return rest_ ? clamped(rest_(y)) : y; }
    // Eases to an already clamped target.
    void glideTo(double to, double timeMs);
    void settle();

    Engine& engine_;
    std::function<void(double)> apply_;
    std::function<double(double)> rest_;
    Weak<DisplayObject> owner_;
    std::function<void()> tick_;
    double offset_ = 0;
    double maxOffset_ = 0;
    std::optional<Motion> motion_;
    TimerId ticker_ = 0;
    std::optional<Finger> finger_;
    // Where the wheel turns so far lead, before the rest rounds it.
    std::optional<double> wheelTarget_;
};

// The tick for KineticScroll::attach of a widget whose state holds its scroll as `scroll`.
template <class State>
std::function<void()> scrollTick(const std::shared_ptr<State>& state) {
    return [weakState = std::weak_ptr<State>(state)] {
        if (auto s = weakState.lock()) s->scroll.step();
    };
}

// The groups of a scrolling widget: the view at the frame's top-left corner, clipped to the
// frame's size, over a background that takes touches even when drawn as nothing, and above
// it the content that scrolls.
struct ScrollWindow {
    std::shared_ptr<Group> view;
    std::shared_ptr<Group> content;
};
ScrollWindow newScrollWindow(Group& parent, const Bounds& frame, std::optional<Color> background);

}  // namespace engine

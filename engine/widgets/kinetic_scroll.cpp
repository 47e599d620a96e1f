/*
 * Turns finger drags, wheel turns and scroll requests into one clamped offset and hands it to
 * apply_. press(), move() and lift() follow a finger, while glideTo() starts eased motions, which
 * a repeating timer advances through tick_ and step(). A press halts any motion, and a new motion
 * starts from wherever the offset is. attach() has to come before the first eased motion, since
 * the timer needs both the owner and the tick.
 */
#include "kinetic_scroll.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Motions step once per frame of a 60 Hz display.
constexpr double kTickMs = 1000.0 / 60;
// A release faster than this (points per ms) glides on, slowing down evenly for at most
// kMaxGlideMs: the glide covers speed × time / 2.
constexpr double kMinGlideSpeed = 0.05;
// In points per ms squared. A release at 1 point per ms stops after 1 / 0.004 = 250 ms and covers
// 125 points; travelTime(125) gives the same 250 ms.
constexpr double kDeceleration = 0.004;
// Releases at 2.4 points per ms or faster reach this cap, as 2.4 / 0.004 = 600.
constexpr double kMaxGlideMs = 600;
// A finger that rested this long before lifting does not glide.
constexpr double kRestMs = 100;

// The ease-out curve is an even deceleration: it starts at twice the average speed and ends at 0.
double easeOut(double k) { return k * (2 - k); }

// How long a glide that slows down evenly takes to cover a distance.
double travelTime(double distance) { return std::min(kMaxGlideMs, std::sqrt(2 * std::abs(distance) / kDeceleration)); }

}  // namespace

KineticScroll::KineticScroll(Engine& engine, std::function<void(double)> apply)
    : engine_(engine), apply_(std::move(apply)) {}

void KineticScroll::attach(const std::shared_ptr<DisplayObject>& owner, std::function<void()> tick) {
    owner_ = Weak<DisplayObject>(owner);
    tick_ = std::move(tick);
}

void KineticScroll::setMaxOffset(double max) {
    maxOffset_ = std::max(0.0, max);
    // The motion keeps its start and time; only its end is pulled into the new range.
    if (motion_) motion_->to = clamped(motion_->to);
    if (offset_ > maxOffset_) setOffset(rest(offset_));
}

double KineticScroll::restingOffset() const { return motion_ ? motion_->to : offset_; }

double KineticScroll::clamped(double y) const { return std::clamp(y, 0.0, maxOffset_); }

void KineticScroll::setOffset(double y) {
    offset_ = clamped(y);
    if (apply_) apply_(offset_);
}

void KineticScroll::scrollTo(double y, double timeMs) {
    wheelTarget_.reset();
    const double to = clamped(y);
    if (timeMs <= 0) {
        // Stopped first, or a later tick of the old motion would overwrite the new offset.
        stop();
        setOffset(to);
        return;
    }
    glideTo(to, timeMs);
}

void KineticScroll::travelTo(double y) {
    wheelTarget_.reset();
    const double to = clamped(y);
    glideTo(to, travelTime(to - offset_));
}

void KineticScroll::glideTo(double to, double timeMs) {
    // Besides ending a motion that has nowhere to go, this keeps out the zero time that
    // travelTime() gives for no distance, by which step() would divide.
    if (to == offset_) {
        stop();
        return;
    }
    motion_ = Motion{offset_, to, engine_.now(), timeMs};
    // A ticker already running serves the new motion too, so there is at most one.
    if (ticker_) return;
    auto owner = owner_.lock();
    if (!owner || !tick_) return;
    ticker_ = engine_.timers().every(kTickMs, 0, owner, tick_);
}

void KineticScroll::step() {
    if (!motion_) return stop();
    const Motion m = *motion_;
    // Going from 0 to 100 in 200 ms, after 100 ms k is 0.5, easeOut gives 0.75 and the offset is
    // 75.
    const double k = std::clamp((engine_.now() - m.start) / m.time, 0.0, 1.0);
    // Stopping before setOffset() means a new motion started from apply_ is not cancelled here.
    if (k >= 1) stop();
    setOffset(k >= 1 ? m.to : m.from + (m.to - m.from) * easeOut(k));
}

void KineticScroll::stop() {
    motion_.reset();
    if (ticker_) engine_.timers().cancel(ticker_);
    ticker_ = 0;
}

void KineticScroll::settle() {
    const double to = rest(offset_);
    if (to != offset_) glideTo(to, travelTime(to - offset_));
}

void KineticScroll::wheel(double dy) {
    if (finger_) return;
    // Adds to the unrounded target so that small turns count. If rest rounds to rows of 40, turns
    // of 15 from offset 0 lead to 15, 30 and 45, resting at 0, 40 and 40; adding to the rounded
    // value would stay at 0.
    const double target = clamped(wheelTarget_.value_or(offset_) + dy);
    wheelTarget_ = target;
    const double to = rest(target);
    glideTo(to, travelTime(to - offset_));
}

void KineticScroll::press(const TouchEvent& e, double along) {
    // Read before stop() clears the motion. lift() then reports no tap, so a touch that halts a
    // glide does not also select something.
    const bool wasMoving = moving();
    stop();
    wheelTarget_.reset();
    const double now = engine_.now();
    finger_ = Finger{.id = e.id, .start = {e.x, e.y}, .startAlong = along, .startOffset = offset_,
                     .stoppedMotion = wasMoving, .lastAlong = along, .lastMoveTime = now,
                     .sampleAlong = along, .sampleTime = now};
}

void KineticScroll::move(const TouchEvent& e, double along) {
    if (!finger_) return;
    Finger& f = *finger_;
    const double now = engine_.now();
    // Only a change along the axis counts, so a finger held still grows older against kRestMs.
    if (along != f.lastAlong) f.lastMoveTime = now;
    f.lastAlong = along;
    if (std::hypot(e.x - f.start.x, e.y - f.start.y) >= kTapSlop) f.dragging = true;
    // Several events may share one engine time; skipping them avoids a division by zero.
    if (now > f.sampleTime) {
        f.velocity = (along - f.sampleAlong) / (now - f.sampleTime);
        f.sampleAlong = along;
        f.sampleTime = now;
    }
    // A finger moving down the axis pulls the content along: the offset shrinks.
    if (f.dragging) setOffset(f.startOffset - (along - f.startAlong));
}

KineticScroll::Release KineticScroll::lift(const TouchEvent& e, double along) {
    if (!finger_) return {};
    // The lifting position counts as a last move, so it can still turn the touch into a drag or
    // change the speed.
    move(e, along);
    const Finger f = *finger_;
    finger_.reset();
    const double speed = std::abs(f.velocity);
    if (f.dragging && engine_.now() - f.lastMoveTime < kRestMs && speed >= kMinGlideSpeed) {
        const double time = std::min(kMaxGlideMs, speed / kDeceleration);
        // The offset runs against the finger: from 500 at velocity -1, time is 250 and the target
        // 625. Clamping or resting may change the distance, but the time stays.
        glideTo(rest(clamped(offset_ - f.velocity * time / 2)), time);
    } else {
        settle();
    }
    return {.dragged = f.dragging, .tap = !f.dragging && !f.stoppedMotion};
}

void KineticScroll::cancelFinger() {
    if (!finger_) return;
    finger_.reset();
    settle();
}

KineticScroll::Follow KineticScroll::follow(const TouchEvent& e, double along) {
    if (e.phase == TouchPhase::Began) {
        // A second finger leaves the first one's state alone; its later phases fail holds() and
        // return NotOurs.
        if (!finger_) press(e, along);
        return Follow::Taken;
    }
    if (!holds(e.id)) return Follow::NotOurs;
    if (e.phase == TouchPhase::Cancelled)
        cancelFinger();
    else if (e.phase == TouchPhase::Moved)
        move(e, along);
    else if (lift(e, along).tap)
        return Follow::Tapped;
    return Follow::Taken;
}

ScrollWindow newScrollWindow(Group& parent, const Bounds& frame, std::optional<Color> background) {
    auto view = newGroup(parent);
    view->x = frame.xMin;
    view->y = frame.yMin;
    view->clip = Bounds{0, 0, frame.width(), frame.height()};
    auto fill = newRect(*view, 0, 0, frame.width(), frame.height());
    // Anchored at its top-left corner, the fill covers exactly the clip area, which starts at the
    // view's origin.
    fill->anchorX = fill->anchorY = 0;
    fill->fill = background.value_or(Color::none());
    return {view, newGroup(*view)};
}

}  // namespace engine

// A vertical scroll view: a content group that slides up and down inside a window of the
// screen. Children of content() are placed from the content's top-left corner; the view
// scrolls over the height of what they cover (or the height set with setContentHeight).
//
// Dragging anywhere in the view scrolls it, with deceleration after a quick release and clamped
// to the content, on the engine's clock; the mouse wheel does the same. A touch that begins on
// a child with its own listener (a button, a chooser box) goes to that child as long as the
// finger stays within kTapSlop; once it moves further the view takes the touch over and the
// child gets TouchPhase::Cancelled. A touch that stops a glide is no tap: a child under it gets
// Cancelled right after Began. What lies outside the view's window is neither drawn nor
// touchable, and native fields inside it are hidden while they are not wholly in the window
// (the test kit does not list them either: scroll a field into view before typing into it).
//
// Dos and don'ts:
// - Keep the ScrollView handle, not its groups; the handle does nothing once the view is gone.
// - Do not move content() yourself; use scrollToY.
#pragma once

#include "../display.h"
#include "../engine.h"
#include "../touch.h"

#include <functional>
#include <memory>
#include <optional>

namespace engine {

struct ScrollViewSpec {
    double left = 0;
    double top = 0;
    double width = 320;
    double height = 480;
    std::optional<Color> background;
    // Every touch phase on the view, whoever takes the touch (a screen that slid up for the
    // keyboard slides back on it).
    std::function<void(TouchPhase)> onTouch;
};

struct ScrollViewState;

class ScrollView {
public:
    ScrollView() = default;
    explicit ScrollView(std::weak_ptr<ScrollViewState> state) : state_(std::move(state)) {}

    // The scrolled group; nothing once the view is removed.
    std::shared_ptr<Group> content() const;
    // The height scrolled over; by default the bottom of what the content's children cover.
    void setContentHeight(double height) const;
    // Scrolls so that the content's y sits at the window's top, clamped to the content; at once
    // when timeMs is 0, otherwise easing out over timeMs.
    void scrollToY(double y, double timeMs = 0) const;
    // How far the content is scrolled up: 0 at the top.
    double contentOffset() const;
    // The farthest it scrolls: the content's height less the window's, 0 when it all shows.
    double maxContentOffset() const;
    // The view's group, placed at (left, top) in the parent; nothing once it is removed.
    std::shared_ptr<Group> group() const;

private:
    std::shared_ptr<ScrollViewState> live() const;

    std::weak_ptr<ScrollViewState> state_;
};

ScrollView newScrollView(Engine& engine, Group& parent, ScrollViewSpec options);

}  // namespace engine

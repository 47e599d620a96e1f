// Touches: the platform reports each finger's phases in content points; the engine hit-tests
// from the top of the tree down and offers the touch to each object under the finger (a group
// after its children) until a listener consumes it. The object that consumed "began" holds the
// touch: its later phases go to it alone, wherever the finger moves, and to no one once it is
// removed. A group with a touch interceptor (a scrolling view) sees every phase of the touches
// held inside it and may take one over, the holder then getting Cancelled. While a scene
// transition runs, touches are ignored. As on a phone, only the first finger acts: a finger put
// down while another is down does nothing with any of its phases, also after the first is lifted.
#pragma once

#include "geometry.h"

namespace engine {

class DisplayObject;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// How far a finger may move, in content points, for its release to count as a tap.
inline constexpr double kTapSlop = 10;
// How long after a tap another one at the same place counts as the second tap of a double tap,
// in milliseconds.
inline constexpr double kDoubleTapMs = 400;

struct TouchEvent {
    TouchPhase phase = TouchPhase::Began;
    int id = 0;           // one finger's touch, from began to ended
    double x = 0, y = 0;  // content points
    double xStart = 0, yStart = 0;
    DisplayObject* target = nullptr;  // the object whose listener is being called
};

// A turn of the mouse wheel or a touchpad swipe over a point, in content points: positive dy
// moves the content up, as a finger dragged upwards would. The engine offers it to the objects
// under the point, topmost first, until a wheel listener consumes it.
struct WheelEvent {
    double x = 0, y = 0;
    double dy = 0;
    // A page key (Page Down +1, Page Up -1): the list moves by the part of it that shows, less one
    // row, so that the last row seen stays in view; dy is then unused.
    double pages = 0;
    // The content area's height, which the engine fills in: how much of a list can show.
    double screenHeight = 0;
    DisplayObject* target = nullptr;
};

// How far a page key moves a list whose top and bottom lie at `top` and `bottom` (content
// points) on a screen `screenHeight` high, with rows `row` high: the shown part less one row,
// and at least half of the shown part.
double pageDistance(double pages, double top, double bottom, double screenHeight, double row);

}  // namespace engine

// Plans a frame of a painter that paints only what changed since the last frame, in device
// pixels, for any platform's canvas. The platform lists the objects as they would be painted
// (an entry each: its looks, place, window and reach in device pixels) and the plan compares
// the list with the last one: an object that appeared, went, changed its looks or its place, or
// moved in the stacking order spoils the pixels it covered and covers. A scrolled list's content
// that moved by whole device pixels inside its window is a move instead: its pixels are moved
// and only the strip that comes into view is spoilt, with whatever does not move along over the
// window. The platform then moves the pixels and paints the spoilt ones; drawing is its own.
#pragma once

#include "engine/display.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace engine::frames {

// Whole device pixels: x0 ≤ x < x1, y0 ≤ y < y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect meet(const PixelRect& o) const;
    PixelRect moved(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    bool contains(const PixelRect& o) const { return o.empty() || (o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1); }
    bool operator==(const PixelRect&) const = default;
};

// A set of pixels as a few rectangles, which may overlap.
class PixelArea {
public:
    void add(const PixelRect& rect);
    void add(const PixelArea& other);
    // What of `rect` lies outside `hole`.
    void addLess(const PixelRect& rect, const PixelRect& hole);
    void clipTo(const PixelRect& bounds);
    // At most `most` rectangles: more become the one around them all.
    void simplify(std::size_t most);
    bool empty() const { return rects_.empty(); }
    const std::vector<PixelRect>& rects() const { return rects_; }

private:
    std::vector<PixelRect> rects_;
};

// A clipping group's window in device pixels, as painted: edges between pixels.
struct Window {
    double x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Window meet(const Window& o) const;
    Window moved(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
    bool operator==(const Window& o) const;
};

// What an object's pixels depend on apart from its place: its kind and everything it draws.
struct Looks {
    Kind kind = Kind::Rect;
    std::array<double, 20> numbers{};
    std::string text;
    bool operator==(const Looks&) const = default;
};

// One object to paint, as the platform lists it.
struct Entry {
    const DisplayObject* object = nullptr;
    // The group directly inside the innermost clipping group around it (a scrolled list's
    // content), and whether it moves with that group's window alone (no window between).
    const Group* carrier = nullptr;
    bool movesWithCarrier = false;
    std::optional<Window> window;  // what the clipping groups around it leave open
    // The pixels of its window: those its clip leaves open, and those that move with a scroll.
    PixelRect windowPixels, windowInner;
    Looks looks;
    double placeX = 0, placeY = 0;  // its transform's translation
    PixelRect reach;                // the pixels it may change
    PixelRect solid;                // whole pixels where it paints one colour (rectangles)
    bool always = false;            // changes on its own (a map, whose tiles arrive)
    // Its edges' blending depends on the clip it is painted under: once a scroll moved it cut
    // by its window, it is stale.
    bool clipSensitive = false;
    bool cut = false;    // its window cuts its reach
    bool stale = false;  // its pixels are not what painting it now would give: matches nothing
    // Painted without its picture, which was still being made: painted again next frame.
    bool waiting = false;
    std::size_t item = 0;  // the platform's own record of it (an index into its list)
};

// Whether two entries paint the same pixels (a map never does).
bool samePixels(const Entry& a, const Entry& b);

// The pixels of a window to move by a whole number of pixels.
struct Move {
    PixelRect window;  // the pixels that move (those wholly inside the list's window)
    int dx = 0, dy = 0;
    // Where the pixels that keep what they showed land.
    PixelRect landing() const { return window.meet(window.moved(dx, dy)); }
};

// What a frame needs after the last one: pixels to move (first), then pixels to paint.
struct Plan {
    std::optional<Move> move;
    PixelArea spoilt;
};

class FramePlanner {
public:
    // Compares `now` with the last frame's list (everything is spoilt when `whole`, the first
    // frame or a canvas of another size) and keeps it for the next. The spoilt pixels are
    // exact (not simplified) and may reach past the canvas.
    Plan plan(std::vector<Entry> now, const PixelRect& canvas, bool whole);
    // The list the last plan kept, in painting order.
    std::vector<Entry>& last() { return last_; }
    const std::vector<Entry>& last() const { return last_; }
    void forget() { last_.clear(); }

private:
    std::vector<Entry> last_;
};

}  // namespace engine::frames

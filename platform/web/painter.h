// Paints the display tree on the page's canvas through the script's drawing calls, keeping the
// canvas up to date by painting only what changed since the last frame.
//
// Each frame lists the objects as they would be painted (each object's own box through its
// transform: position and scale of it and its ancestors, then the letterbox into device pixels;
// a clipping group's window clips what is inside it) and compares the list with the last one:
// an object that appeared, went, changed its looks or its place, or moved in the stacking order
// spoils the pixels it covered and covers, and only those are painted again, with everything
// that reaches into them. A scrolled list's content lands on whole device pixels inside its
// window, in every paint: when it moved, its pixels are moved on the canvas instead, and only
// what comes into view is painted, with whatever does not move along over the window.
//
// The pixels equal a whole paint of the same tree: a picture still being decoded paints nothing
// (what lies under it shows), and its object counts as changed once the picture is there.
#pragma once

#include "engine/display.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace webplatform {

struct Letterbox {
    double scale = 1;  // device pixels per content point
    double offsetX = 0;
    double offsetY = 0;

    static Letterbox fit(double pixelWidth, double pixelHeight, engine::Size content);
};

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

// A window in device pixels, as painted: edges between pixels.
struct Window {
    double x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Window meet(const Window& o) const;
    bool operator==(const Window& o) const;
};

struct Transform {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    // Something placed at (x, y) with the scale (xScale, yScale) in this one.
    Transform then(double x, double y, double xScale, double yScale) const {
        return {sx * xScale, sy * yScale, tx + sx * x, ty + sy * y};
    }
    // A scrolled list's content (a group directly inside a clipping group, placed by this
    // transform in `window`'s) lands on whole device pixels inside its window, so that a frame
    // can move the pixels already drawn instead of drawing them again.
    Transform onWholePixelsIn(const Transform& window) const {
        return {sx, sy, window.tx + std::round(tx - window.tx), window.ty + std::round(ty - window.ty)};
    }
};

// Where the painter draws `object`: its own points in device pixels, through the letterbox and
// the place and scale of it and of each group around it, a scrolled list's content on whole
// pixels. `root` is the tree's top.
Transform paintedTransform(const engine::DisplayObject& object, const engine::Group& root, const Letterbox& box);

class FramePainter {
public:
    // Brings the canvas up to date with the tree; `content` is the content area, for which fields
    // are drawn here rather than as inputs. A canvas of another size is painted whole.
    void paint(const engine::Group& root, engine::Size content, const Letterbox& box, double pixelWidth,
               double pixelHeight);
    // Paints the whole canvas afresh, without looking at the last frame (the page checks with
    // it that a frame painted in part equals it).
    void paintWhole(const engine::Group& root, engine::Size content, const Letterbox& box, double pixelWidth,
                    double pixelHeight);
    // The next paint paints everything.
    void invalidate() { whole_ = true; }

    // One object to paint, as the walk down the tree leaves it.
    struct Item {
        const engine::DisplayObject* object = nullptr;
        Transform transform;  // its own coordinates → device pixels
        double alpha = 1;
        std::optional<Window> window;  // what the clipping groups around it leave open
        // The group directly inside the innermost clipping group around it (a scrolled list's
        // content), and whether it moves with that group's window alone (no window between).
        const engine::Group* carrier = nullptr;
        bool movesWithCarrier = false;
    };
    // What an object's pixels depend on apart from its place.
    struct Looks {
        engine::Kind kind = engine::Kind::Rect;
        std::array<double, 20> numbers{};
        std::string text;
        bool operator==(const Looks&) const = default;
    };
    struct Entry {
        Item item;
        Looks looks;
        double placeX = 0, placeY = 0;  // the transform's translation
        PixelRect reach;                // the pixels it may change
        PixelRect solid;                // whole pixels where it paints one colour (rectangles)
        bool always = false;            // changes on its own (a map, whose tiles arrive)
        // Its edges' blending depends on the clip it is painted under (a rounded or outlined
        // rectangle, a field): it is painted whole inside an area, never cut by one, and once
        // cut by its window it is painted again rather than moved.
        bool clipSensitive = false;
        bool cut = false;  // its window cuts its reach
        bool stale = false;  // its pixels are not what painting it now would give
    };

private:
    std::vector<Entry> entries(const engine::Group& root, engine::Size content, const Letterbox& box,
                               const PixelRect& canvas) const;
    void paintArea(const PixelArea& area) const;

    std::vector<Entry> last_;
    PixelRect lastCanvas_;
    bool whole_ = true;
};

}  // namespace webplatform

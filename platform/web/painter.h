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
// what comes into view is painted, with whatever does not move along over the window. The
// comparison is engine/frame_plan's, which the Qt platform's frame painter shares.
//
// The pixels equal a whole paint of the same tree: a picture still being decoded paints nothing
// (what lies under it shows), and its object counts as changed once the picture is there.
#pragma once

#include "engine/display.h"
#include "engine/frame_plan.h"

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

using engine::frames::PixelArea;
using engine::frames::PixelRect;
using engine::frames::Window;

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
private:
    // The entries of the tree to paint, and in `items` what each is (its `item`).
    std::vector<engine::frames::Entry> entries(const engine::Group& root, engine::Size content, const Letterbox& box,
                                               const PixelRect& canvas, std::vector<Item>& items) const;
    void paintArea(const PixelArea& area) const;

    engine::frames::FramePlanner planner_;
    std::vector<Item> items_;  // what the planner's last list paints
    PixelRect lastCanvas_;
    bool whole_ = true;
};

}  // namespace webplatform

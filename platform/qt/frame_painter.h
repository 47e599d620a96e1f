// Keeps a frame of the display tree up to date by painting only what changed since the last
// frame. Each plan lists the objects as they would be painted and compares them with the last
// list: an object that appeared, went, changed its looks or its place, or moved in the stacking
// order spoils the pixels it covered and covers, and only those are painted again, with
// everything that reaches into them. A scrolled list's content moves by whole device pixels
// (listItems snaps it): its pixels are moved inside the list's window instead, and only the
// strip that comes into view is painted, with whatever does not move along over the window.
// The canvas has Qt move the pixels in the window's buffer; benchmarks and tests use paint(),
// which does it all on a picture. The comparison is engine/frame_plan's, which the browser's
// painter shares; listing the objects and painting them are the Qt platform's own.
//
// The pixels always equal a whole paint of the same tree (the tests compare them), but for the
// pictures that a cache working in the background has not made yet: what lies under them shows
// until they come, and the next plan after that paints them.
#pragma once

#include "canvas_painter.h"
#include "letterbox.h"
#include "map_tiles.h"
#include "picture_cache.h"

#include "engine/display.h"
#include "engine/frame_plan.h"

#include <QImage>
#include <QRegion>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qtplatform {

class FramePainter {
public:
    // The pixels of a window to move by a whole number of pixels.
    struct Move {
        QRect window;
        QPoint shift;
    };
    // What a frame needs after the last plan: pixels to move (first), then pixels to paint.
    struct Plan {
        std::optional<Move> move;
        QRegion spoilt;
    };
    // Compares the tree with the last plan's, for a frame of `frame` pixels (one of another size
    // is spoilt all over), and keeps it for the next.
    Plan plan(const engine::Group& stage, engine::Size content, const Letterbox& letterbox, QSize frame,
              PictureCache& pictures);
    // Paints the tree as it is into `area` of the painter's device (black outside the content);
    // the painter comes without a transform.
    void paintArea(QPainter& painter, const QRegion& area, const engine::Group& stage, engine::Size content,
                   const Letterbox& letterbox, PictureCache& pictures, MapTiles* tiles);

    // Plans, moves and paints in one: brings `frame` up to date with the tree at `letterbox`
    // (black outside the content) and gives the pixels that changed. A frame of another size is
    // painted whole.
    QRegion paint(QImage& frame, const engine::Group& stage, engine::Size content, const Letterbox& letterbox,
                  PictureCache& pictures, MapTiles* tiles);
    // The pixels that the last paint painted (the changed ones less those only moved).
    const QRegion& lastPainted() const { return painted_; }
    // The next paint paints everything.
    void invalidate() {
        planner_.forget();
        items_.clear();
        whole_ = true;
    }

    // Whether the last paint left out a picture that was still being made.
    bool waiting() const;

private:
    // The entries of the tree to paint, and in `items` what each is (its `item`).
    std::vector<engine::frames::Entry> entries(const engine::Group& stage, engine::Size content,
                                               const Letterbox& letterbox, PictureCache& pictures,
                                               std::vector<PaintItem>& items) const;
    static void paintEntries(QPainter& painter, const QRegion& area, std::vector<engine::frames::Entry>& entries,
                             const std::vector<PaintItem>& items, const QRectF& contentWindow, PictureCache& pictures,
                             MapTiles* tiles);

    engine::frames::FramePlanner planner_;
    std::vector<PaintItem> items_;  // what the planner's last list paints
    QSize lastSize_;
    QRegion painted_;
    bool whole_ = true;
};

}  // namespace qtplatform

// What a screenshot must show in writing, as far as the display tree says: every text that is
// shown and that nothing opaque drawn above it covers (a translucent layer over it changes the
// colour it must have), with its box in the screenshot's device pixels, for the pixel check of
// platform/shots. Each platform adds what it draws itself above the tree (its fields, its
// keyboard, its bars) and checks the shot.
#pragma once

#include "engine/display.h"
#include "platform/shots/drawn_text.h"

#include <vector>

namespace tour {

// Content points into device pixels: the letterbox of the content in the screenshot.
struct Placement {
    double scaleX = 1;
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;

    // The whole device pixels inside a box of content points.
    shots::Box pixelsInside(const engine::Bounds& content) const;
    double scale() const { return scaleX < scaleY ? scaleX : scaleY; }
};

bool contains(const shots::Box& outer, const shots::Box& inner);
// The box less a cover that cuts it across, whole (a band over its top, bottom, left or right
// side); a cover that leaves holes on two sides is left out of the account.
shots::Box without(const shots::Box& box, const shots::Box& cover);

shots::Rgba toRgba(const engine::Color& colour, double alpha = 1);

// The tree's texts to see (text fields are left to the platform), after `above`, what the
// platform draws over the whole tree, has covered them.
std::vector<shots::DrawnText> treeTexts(const engine::Group& stage, engine::Size content, const Placement& placement,
                                        const std::vector<shots::Box>& above);

}  // namespace tour

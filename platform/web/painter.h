// Paints the display tree on the page's canvas through the script's drawing calls: each
// object's own box goes through its transform (position and scale of it and its ancestors, then
// the letterbox into device pixels); a clipping group's window clips what is inside it.
#pragma once

#include "engine/display.h"

namespace webplatform {

struct Letterbox {
    double scale = 1;  // device pixels per content point
    double offsetX = 0;
    double offsetY = 0;

    static Letterbox fit(double pixelWidth, double pixelHeight, engine::Size content);
};

// `content`: the content area, for which fields are drawn here rather than as inputs.
void paintTree(const engine::Group& root, engine::Size content, const Letterbox& box, double pixelWidth,
               double pixelHeight);

}  // namespace webplatform

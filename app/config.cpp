/*
 * Stretches one side of a 320 by 480 area to the screen's proportions.
 */
#include "config.h"

#include <cmath>

namespace orvani::config {

engine::Size contentArea(int pixelWidth, int pixelHeight) {
    const double ratio = static_cast<double>(pixelHeight) / pixelWidth;
    const double width = ratio > 1.5 ? 320 : std::ceil(480 / ratio);
    // 1080 by 1920 pixels give 320 by 569.
    const double height = ratio < 1.5 ? 480 : std::ceil(320 * ratio);
    return {width, height};
}

}  // namespace orvani::config

/*
 * Draws a rounded track with a fill over it, and keeps the progress only as the fill's width,
 * which the handle sets and reads back.
 */
#include "progress_bar.h"

#include <algorithm>

namespace engine {

ProgressBar newProgressBar(Group& parent, double x, double y, ProgressBarOptions options) {
    auto bar = newGroup(parent);
    bar->x = x;
    bar->y = y;
    auto track = newRect(*bar, 0, 0, options.width, options.height);
    track->fill = options.track;
    track->cornerRadius = options.height / 2;
    // Anchored at its left end, at -100 for a width of 200, so it grows rightwards only.
    auto fill = newRect(*bar, -options.width / 2, 0, 0, options.height);
    fill->anchorX = 0;
    fill->fill = options.fill;
    fill->cornerRadius = options.height / 2;
    return {weak(bar), weak(fill), options.width};
}

void ProgressBar::setProgress(double progress) const {
    if (auto fill = fill_.lock()) fill->width = width_ * std::clamp(progress, 0.0, 1.0);
}

double ProgressBar::progress() const {
    auto fill = fill_.lock();
    // A bar without width reports 0 instead of dividing by it.
    return fill && width_ > 0 ? fill->width / width_ : 0;
}

}  // namespace engine

// The mouse wheel, the touchpad and the scrolling keys in content points, as the engine's wheel
// events take them: positive moves the content up, as a finger dragged upwards would.
#pragma once

#include <QPoint>

#include <optional>

namespace qtplatform {

// One notch of a mouse wheel (120 eighths of a degree) scrolls this far.
inline constexpr double kNotchPoints = 40;

// A touchpad's pixel distance (window pixels, `scale` per content point) when it gives one, else
// the wheel's angle; 0 for a purely sideways turn.
double wheelPoints(QPoint angleDelta, QPoint pixelDelta, double scale);

// What a scrolling key asks of the list under the pointer: Page Up / Page Down a page (the part
// of the list that shows, less one row, which the list itself measures), Home / End as far as
// its edge. Nothing for any other key.
struct KeyScroll {
    double dy = 0;
    double pages = 0;
};
std::optional<KeyScroll> keyScroll(int qtKey);

}  // namespace qtplatform

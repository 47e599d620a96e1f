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

// Page Up / Page Down: three quarters of the screen's height; Home / End: to the list's edge.
// Nothing for any other key.
std::optional<double> keyScrollPoints(int qtKey, double contentHeight);

}  // namespace qtplatform

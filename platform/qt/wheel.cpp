#include "wheel.h"

#include <Qt>

namespace qtplatform {

namespace {

// Further than any list is long: the list stops at its edge.
constexpr double kToTheEdge = 1e7;

}  // namespace

double wheelPoints(QPoint angleDelta, QPoint pixelDelta, double scale) {
    // Qt's deltas are positive when the wheel turns away from the user, which shows what lies
    // above: the content moves down.
    if (!pixelDelta.isNull()) return scale > 0 ? -pixelDelta.y() / scale : 0;
    return -angleDelta.y() / 120.0 * kNotchPoints;
}

std::optional<KeyScroll> keyScroll(int qtKey) {
    switch (qtKey) {
        case Qt::Key_PageDown: return KeyScroll{0, 1};
        case Qt::Key_PageUp: return KeyScroll{0, -1};
        case Qt::Key_End: return KeyScroll{kToTheEdge, 0};
        case Qt::Key_Home: return KeyScroll{-kToTheEdge, 0};
        default: return std::nullopt;
    }
}

}  // namespace qtplatform

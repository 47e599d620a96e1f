#include "wheel.h"

#include <Qt>

namespace qtplatform {

namespace {

constexpr double kPageShare = 0.75;
// Further than any list is long: the list stops at its edge.
constexpr double kToTheEdge = 1e7;

}  // namespace

double wheelPoints(QPoint angleDelta, QPoint pixelDelta, double scale) {
    // Qt's deltas are positive when the wheel turns away from the user, which shows what lies
    // above: the content moves down.
    if (!pixelDelta.isNull()) return scale > 0 ? -pixelDelta.y() / scale : 0;
    return -angleDelta.y() / 120.0 * kNotchPoints;
}

std::optional<double> keyScrollPoints(int qtKey, double contentHeight) {
    switch (qtKey) {
        case Qt::Key_PageDown: return kPageShare * contentHeight;
        case Qt::Key_PageUp: return -kPageShare * contentHeight;
        case Qt::Key_End: return kToTheEdge;
        case Qt::Key_Home: return -kToTheEdge;
        default: return std::nullopt;
    }
}

}  // namespace qtplatform

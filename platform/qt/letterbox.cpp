/*
 * Fits content into a window at one scale, centred with equal bars, and converts between the two.
 * toWindow() and transform() apply the same mapping, and toContent() is its inverse, so it needs
 * scales other than zero.
 */
#include "letterbox.h"

#include <algorithm>

namespace qtplatform {

Letterbox Letterbox::fit(QSizeF window, engine::Size content) {
    if (content.width <= 0 || content.height <= 0 || window.isEmpty()) return {};
    const double scale = std::min(window.width() / content.width, window.height() / content.height);
    Letterbox box{scale, scale, (window.width() - content.width * scale) / 2,
                  (window.height() - content.height * scale) / 2};
    // Bars thinner than half a pixel are closed by stretching that axis alone: content 400 wide at
    // scale 2 in a window of 800.6 has an offset of 0.3, so scaleX becomes 2.0015.
    if (box.offsetX > 0 && box.offsetX < 0.5) {
        box.scaleX = window.width() / content.width;
        box.offsetX = 0;
    }
    if (box.offsetY > 0 && box.offsetY < 0.5) {
        box.scaleY = window.height() / content.height;
        box.offsetY = 0;
    }
    return box;
}

double Letterbox::scale() const { return std::min(scaleX, scaleY); }

QPointF Letterbox::toWindow(engine::Point content) const {
    return {offsetX + content.x * scaleX, offsetY + content.y * scaleY};
}

QRectF Letterbox::toWindow(const engine::Bounds& content) const {
    return {toWindow(engine::Point{content.xMin, content.yMin}), toWindow(engine::Point{content.xMax, content.yMax})};
}

engine::Point Letterbox::toContent(QPointF window) const {
    return {(window.x() - offsetX) / scaleX, (window.y() - offsetY) / scaleY};
}

QTransform Letterbox::transform() const { return QTransform(scaleX, 0, 0, scaleY, offsetX, offsetY); }

}  // namespace qtplatform

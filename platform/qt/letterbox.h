// How the logical canvas sits in a window: scaled to fit while keeping its aspect, centred,
// with black bars on the two sides that are left over. A leftover of less than one pixel is
// no bar: the content is stretched by that sliver instead, so that its edges do not blend
// with black (1080×1920 shows 320×569 points, 3.375 by 3.374 pixels per point).
#pragma once

#include "engine/geometry.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace qtplatform {

struct Letterbox {
    double scaleX = 1;  // window pixels per content point
    double scaleY = 1;
    double offsetX = 0;
    double offsetY = 0;

    static Letterbox fit(QSizeF window, engine::Size content);

    // The one scale for sizes, such as a native field's font.
    double scale() const;
    QPointF toWindow(engine::Point content) const;
    QRectF toWindow(const engine::Bounds& content) const;
    engine::Point toContent(QPointF window) const;
    // The content → window transform for a painter.
    QTransform transform() const;
};

}  // namespace qtplatform

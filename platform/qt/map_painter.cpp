#include "map_painter.h"

#include "platform/tour/coordinates.h"
#include "text_layout.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qtplatform {

namespace {

const QColor kLand(0xEC, 0xE8, 0xE1);
const QColor kGrid(0xD6, 0xD1, 0xC8);
const QColor kPin(0xE5, 0x39, 0x35);
const QColor kPinEdge(0xA3, 0x1F, 0x1C);
constexpr double kGridPoints = kTilePoints / 4;
constexpr double kLabelSize = 10;

// The map's geometry: where a world pixel lands in the box.
struct View {
    QRectF box;
    int zoom = 0;
    double world = 0;  // world pixels across
    QPointF centre;    // world pixel at the box's centre
    static constexpr double scale = kTilePoints / kTilePixels;  // points per world pixel

    QPointF local(QPointF worldPixel) const { return box.center() + (worldPixel - centre) * scale; }
    QRectF visibleWorld() const {
        const QSizeF half(box.width() / 2 / scale, box.height() / 2 / scale);
        return {centre - QPointF(half.width(), half.height()), half * 2};
    }
};

void paintGrid(QPainter& p, const View& view) {
    p.setPen(QPen(kGrid, 0.5));
    const QPointF origin = view.local({0, 0});
    const double firstX = origin.x() + std::ceil((view.box.left() - origin.x()) / kGridPoints) * kGridPoints;
    const double firstY = origin.y() + std::ceil((view.box.top() - origin.y()) / kGridPoints) * kGridPoints;
    for (double x = firstX; x < view.box.right(); x += kGridPoints)
        p.drawLine(QPointF(x, view.box.top()), QPointF(x, view.box.bottom()));
    for (double y = firstY; y < view.box.bottom(); y += kGridPoints)
        p.drawLine(QPointF(view.box.left(), y), QPointF(view.box.right(), y));
}

// On whole device pixels where the map stands upright, so that neighbouring tiles meet
// without a seam; the scaled tile is kept with the other pictures as drawn. In the window a
// worker scales a tile that has just come (a few milliseconds each, several at once while the
// map fills): the land and its grid show there until the next frame paints it.
void paintTile(QPainter& p, const QRectF& rect, const QImage& tile, PictureCache& pictures) {
    const QTransform toDevice = p.transform();
    if (toDevice.type() > QTransform::TxScale || toDevice.m11() <= 0 || toDevice.m22() <= 0) {
        p.drawImage(rect, tile);
        return;
    }
    const QRectF device = toDevice.mapRect(rect);
    QRect pixels;
    pixels.setCoords(qRound(device.left()), qRound(device.top()), qRound(device.right()) - 1,
                     qRound(device.bottom()) - 1);
    if (pixels.isEmpty()) return;
    const QImage drawn =
        pictures.drawnWhenReady({tile.cacheKey(), 0, pixels.size(), QRectF()}, [tile, size = pixels.size()] {
            return tile.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        });
    if (drawn.isNull()) return;
    p.save();
    p.resetTransform();
    p.drawImage(pixels.topLeft(), drawn);
    p.restore();
}

// Every tile in view; false when any of them is not at hand.
bool paintTiles(QPainter& p, const View& view, MapTiles* tiles, PictureCache& pictures) {
    const int count = 1 << view.zoom;
    const QRectF seen = view.visibleWorld();
    const int firstX = static_cast<int>(std::floor(seen.left() / kTilePixels));
    const int lastX = static_cast<int>(std::floor(seen.right() / kTilePixels));
    const int firstY = std::max(0, static_cast<int>(std::floor(seen.top() / kTilePixels)));
    const int lastY = std::min(count - 1, static_cast<int>(std::floor(seen.bottom() / kTilePixels)));
    bool complete = true;
    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const QImage* tile = tiles ? &tiles->tile({view.zoom, ((x % count) + count) % count, y}) : nullptr;
            if (!tile || tile->isNull()) {
                complete = false;
                continue;
            }
            const QRectF rect(view.local(QPointF(x, y) * kTilePixels), QSizeF(kTilePoints, kTilePoints));
            paintTile(p, rect, *tile, pictures);
        }
    }
    return complete;
}

// A pin whose tip is on the point.
void paintPin(QPainter& p, QPointF tip) {
    constexpr double radius = 8;
    constexpr double height = 22;  // from the tip to the head's centre
    const QPointF head = tip - QPointF(0, height);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(tip, 5, 2);

    // The two sides leave the tip as tangents to the head.
    const double side = std::acos(radius / height) * 180 / std::numbers::pi;
    QPainterPath pin;
    pin.moveTo(tip);
    pin.arcTo(QRectF(head - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), 270 + side - 360,
              360 - 2 * side);
    pin.closeSubpath();
    p.setPen(QPen(kPinEdge, 1));
    p.setBrush(kPin);
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(head, 3, 3);
}

void paintCoordinates(QPainter& p, const QRectF& box, const engine::GeoPoint& point) {
    const QString text = QString::fromStdString(tour::formatGeoPoint(point));
    const QFont font = contentFont(engine::Font::system(), kLabelSize);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
    const QRectF label(QPointF(box.center().x() - size.width() / 2, box.bottom() - size.height() - 6), size);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawRoundedRect(label, size.height() / 2, size.height() / 2);
    p.setPen(QColor(0x44, 0x44, 0x44));
    p.drawText(label, Qt::AlignCenter, text);
}

}  // namespace

void paintMap(QPainter& p, const engine::MapView& map, const QRectF& box, MapTiles* tiles, PictureCache& pictures) {
    if (box.isEmpty()) return;
    View view;
    view.box = box;
    view.zoom = std::clamp(map.zoom, 0, kMostZoom);
    view.world = std::ldexp(kTilePixels, view.zoom);
    view.centre = worldPixel(map.centre, view.zoom);

    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.fillRect(box, kLand);
    paintGrid(p, view);
    const bool complete = paintTiles(p, view, tiles, pictures);
    if (map.marker) {
        QPointF marker = worldPixel(*map.marker, view.zoom);
        // The nearer of the marker's copies, across the date line.
        if (marker.x() - view.centre.x() > view.world / 2) marker.rx() -= view.world;
        if (view.centre.x() - marker.x() > view.world / 2) marker.rx() += view.world;
        paintPin(p, view.local(marker));
    }
    if (!complete) paintCoordinates(p, box, map.marker.value_or(map.centre));
    p.restore();
}

}  // namespace qtplatform

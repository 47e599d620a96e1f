#include "canvas_painter.h"

#include "map_painter.h"
#include "text_layout.h"

#include "engine/query.h"

#include <QPainterPath>

#include <cmath>
#include <optional>
#include <vector>

namespace qtplatform {

namespace {

QColor toQColor(const engine::Color& c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

// The object's own box in its coordinates: the anchor point is the origin.
QRectF localBox(const engine::DisplayObject& object) {
    const engine::Size size = object.contentSize();
    return {-object.anchorX * size.width, -object.anchorY * size.height, size.width, size.height};
}

// The part of a square-cornered box that reaches into the painter's clip, with a margin of two
// device pixels: the pixels inside the clip are blended as for the whole box, and the rows and
// columns outside it are not rasterised (a screen's background, painted again in strips).
QRectF clippedBox(const QPainter& p, const QRectF& box) {
    if (!p.hasClipping() || p.transform().type() > QTransform::TxScale) return box;
    const double marginX = 2 / std::abs(p.deviceTransform().m11());
    const double marginY = 2 / std::abs(p.deviceTransform().m22());
    return box & p.clipBoundingRect().adjusted(-marginX, -marginY, marginX, marginY);
}

void paintRect(QPainter& p, const engine::Rect& rect) {
    const QRectF box = localBox(rect);
    QPainterPath path;
    path.addRoundedRect(box, rect.cornerRadius, rect.cornerRadius);
    if (rect.fill.a > 0) {
        if (rect.cornerRadius > 0) {
            p.fillPath(path, toQColor(rect.fill));
        } else {
            QPainterPath part;
            part.addRect(clippedBox(p, box));
            p.fillPath(part, toQColor(rect.fill));
        }
    }
    if (rect.stroke.a > 0 && rect.strokeWidth > 0) {
        QPen pen(toQColor(rect.stroke), rect.strokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.strokePath(path, pen);
    }
}

// A large text's picture is made as the cache makes pictures: in the window, on a worker, so
// that a screen that comes with titles and amounts does not fill their outlines in its first
// frame. False while it is being made: nothing of the text is painted yet.
bool paintText(QPainter& p, const engine::Text& text, PictureCache& pictures) {
    if (text.text().empty() || text.color.a <= 0) return true;
    const LaidOutText& laid = cachedLayout(text.text(), text.style());
    p.setPen(toQColor(text.color));
    const QPointF at = localBox(text).topLeft();
    const std::optional<LargeText> large = largeText(p, laid);
    if (!large) {
        drawLaidOut(p, laid, at);
        return true;
    }
    const QImage picture = pictures.textWhenReady({large->serial, large->colour, large->scaleX, large->scaleY}, large->make);
    if (picture.isNull()) return false;
    drawLargeText(p, picture, *large, at);
    return true;
}

// The picture scaled to `size` device pixels, with the mask's grey levels as its alpha when
// there is a mask (drawn at `maskRect`, and nothing of the picture outside it).
QImage compose(const QImage& picture, QSize size, const QImage* mask, const QRectF& maskRect) {
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter lp(&layer);
    lp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    lp.drawImage(QRectF(QPointF(), QSizeF(size)), picture);
    if (mask) {
        // The mask is first laid on a layer of the picture's size, transparent around it, which
        // then gives every pixel its alpha. Laid straight onto the picture, a mask whose edge
        // falls between pixels leaves the picture in the column or row it only partly covers:
        // a thin line beside the disc.
        QImage alpha(size, QImage::Format_ARGB32_Premultiplied);
        alpha.fill(Qt::transparent);
        QPainter ap(&alpha);
        ap.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        ap.drawImage(maskRect, *mask);
        ap.end();
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(0, 0, alpha);
    }
    return layer;
}

// A picture is scaled (and masked) once to the whole device pixels that its box covers, then
// copied there frame after frame: scaling every frame is most of what a frame with pictures
// costs. A plain picture's edges are rounded to the nearest pixel boundary, so that pictures
// side by side (the pieces of a selected tab) meet without a seam. False while the picture as
// drawn (or its mask) is still being made: nothing of it is painted yet.
bool paintImage(QPainter& p, const engine::Image& image, PictureCache& pictures) {
    const QRectF box = localBox(image);
    // A high-density display (QT_SCALE_FACTOR=2) has more device pixels than the painter's
    // transform says: the picture is made for those.
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QTransform toDevice = p.transform() * QTransform::fromScale(ratio, ratio);
    // Only moved and scaled, the right way up: the box lands on whole device pixels.
    const bool upright = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    // A plain copy: without smoothing, which has nothing to smooth here, Qt blends it in one
    // pass instead of sharing it out over its thread pool, for a tenth of the CPU time.
    const auto copyAt = [&p, ratio](QPoint at, const QImage& drawn) {
        p.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(at, drawn);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    };
    QRect plainPixels;
    const QImage ready = readyPicture(image, toDevice, pictures, &plainPixels);
    if (!ready.isNull()) {
        copyAt(plainPixels.topLeft(), ready);
        return true;
    }
    const QImage& picture = pictures.picture(image.file());
    if (picture.isNull()) return true;
    const QImage* mask = nullptr;
    QRectF maskBox;
    if (image.mask) {
        const QImage& maskPicture = pictures.mask(*image.mask);
        const auto natural = pictures.maskNaturalSize(*image.mask);
        if (!maskPicture.isNull() && natural) {
            mask = &maskPicture;
            maskBox.setSize({natural->width * image.maskScaleX, natural->height * image.maskScaleY});
            maskBox.moveCenter(box.center());
        } else if (pictures.maskReading(*image.mask)) {
            return false;
        }
    }
    if (box.width() <= 0 || box.height() <= 0) return true;

    QRect pixels;
    if (upright) {
        const QRectF device = toDevice.mapRect(box);
        if (mask) {
            // A masked picture (an avatar's disc) meets no neighbour edge to edge: it keeps its
            // size wherever it is, so that a row scrolling by is not made again at every move.
            pixels = QRect(QPoint(qRound(device.left()), qRound(device.top())),
                           QSize(qRound(device.width()), qRound(device.height())));
        } else {
            pixels = plainDevicePixels(device);
        }
    } else {
        pixels.setSize(QSize(qRound(box.width() * std::hypot(toDevice.m11(), toDevice.m12())),
                             qRound(box.height() * std::hypot(toDevice.m21(), toDevice.m22()))));
    }
    if (pixels.isEmpty()) return true;
    const double scaleX = pixels.width() / box.width();
    const double scaleY = pixels.height() / box.height();
    const QRectF maskRect = mask ? QRectF((maskBox.x() - box.x()) * scaleX, (maskBox.y() - box.y()) * scaleY,
                                          maskBox.width() * scaleX, maskBox.height() * scaleY)
                                 : QRectF();
    // The worker holds its own copies: the cache may read the files again meanwhile.
    const QImage drawn = pictures.drawnWhenReady(
        {picture.cacheKey(), mask ? mask->cacheKey() : 0, pixels.size(), maskRect},
        [picture, size = pixels.size(), maskPicture = mask ? *mask : QImage(), maskRect] {
            return compose(picture, size, maskPicture.isNull() ? nullptr : &maskPicture, maskRect);
        });
    if (drawn.isNull()) return false;
    if (!upright) {
        p.drawImage(box, drawn);
        return true;
    }
    if (!mask && !plainPixels.isEmpty() && pixels == plainPixels) pictures.madeReady(image.file(), pixels.size(), drawn);
    copyAt(pixels.topLeft(), drawn);
    return true;
}

// A field without its widget, drawn as the widget draws itself (native_fields.cpp): a line
// edit's text centred on its height, two pixels in from its sides; a text box's lines wrapped
// inside a margin of four pixels. The placeholder shows, faint, while there is no text.
void paintField(QPainter& p, const engine::TextField& field) {
    const QRectF box = localBox(field);
    if (box.isEmpty()) return;
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (field.hasBackground) {
        p.fillRect(box, Qt::white);
        p.setPen(QPen(QColor(190, 190, 190), 0));
        p.drawRect(box);
    }
    const double pixel = 1 / std::max(1e-6, std::abs(p.deviceTransform().m11()));
    const bool placeholder = field.text().empty();
    std::string shown = placeholder ? field.placeholder : field.text();
    if (field.secure && !placeholder) {
        std::string dots;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) dots += "\u25CF";
        shown = std::move(dots);
    }
    engine::Color colour = field.textColor;
    if (placeholder) colour.a *= 0.5;
    if (!shown.empty() && colour.a > 0) {
        p.setPen(toQColor(colour));
        if (field.multiline()) {
            const double margin = 4 * pixel;
            const engine::TextStyle style{engine::Font::system(), field.fontSize,
                                          std::max(1.0, box.width() - 2 * margin), field.align};
            drawLaidOut(p, cachedLayout(shown, style), box.topLeft() + QPointF(margin, margin));
        } else {
            const double margin = 2 * pixel;
            const LaidOutText& laid = cachedLayout(shown, {engine::Font::system(), field.fontSize});
            const double room = box.width() - 2 * margin;
            double x = box.left() + margin;
            if (field.align == engine::Align::Center) x += std::max(0.0, (room - laid.size.width()) / 2);
            if (field.align == engine::Align::Right) x += std::max(0.0, room - laid.size.width());
            drawLaidOut(p, laid, {x, box.top() + (box.height() - laid.size.height()) / 2});
        }
    }
    p.restore();
}

// How far past its box an object may draw: a rectangle's outline, a glyph's overhang.
constexpr double kOverhang = 4;

// Collects the objects to paint in painting order. `carrier` is the group directly inside the
// innermost clipping group around the object (a scrolled list's content), with the depth of
// windows opened below it.
struct Lister {
    bool snapScrolled;
    QRectF area;
    const PaintedFields& fields;
    std::vector<PaintItem>& items;

    void add(const engine::DisplayObject& object, const QTransform& parent, double alpha,
             const std::optional<QRectF>& clip, const engine::Group* carrier, bool windowInCarrier,
             bool parentClips) {
        if (!object.visible || object.alpha <= 0) return;
        alpha *= object.alpha;
        QTransform own = QTransform(object.xScale, 0, 0, object.yScale, object.x, object.y) * parent;
        switch (object.kind()) {
            case engine::Kind::Group: {
                const auto& group = static_cast<const engine::Group&>(object);
                if (parentClips) {
                    carrier = &group;
                    windowInCarrier = false;
                    // A scrolled list's content lands on whole device pixels inside its window, so
                    // that a frame can move the pixels already drawn instead of drawing them again.
                    if (snapScrolled && own.type() <= QTransform::TxScale) {
                        const QPointF offset(own.dx() - parent.dx(), own.dy() - parent.dy());
                        own = QTransform(own.m11(), 0, 0, own.m22(), parent.dx() + std::round(offset.x()),
                                         parent.dy() + std::round(offset.y()));
                    }
                }
                std::optional<QRectF> window = clip;
                if (group.clip) {
                    const engine::Bounds& c = *group.clip;
                    const QRectF ownWindow = own.mapRect(QRectF(c.xMin, c.yMin, c.width(), c.height()));
                    window = clip ? clip->intersected(ownWindow) : ownWindow;
                    if (window->isEmpty()) return;
                    if (carrier) windowInCarrier = true;
                }
                for (const auto& child : group.children())
                    add(*child, own, alpha, window, carrier, windowInCarrier, group.clip.has_value());
                return;
            }
            case engine::Kind::TextField:
                if (!fields.count(static_cast<const engine::TextField*>(&object))) return;
                break;
            case engine::Kind::MapView:
            case engine::Kind::Rect:
            case engine::Kind::Text:
            case engine::Kind::Image: break;
        }
        // Scrolled lists and wheels hold many objects outside their window, and a screen may hold
        // pages beside the one shown: skip them unpainted, and their pictures unread.
        const QRectF box = own.mapRect(localBox(object).adjusted(-kOverhang, -kOverhang, kOverhang, kOverhang));
        if ((clip && !box.intersects(*clip)) || !box.intersects(area)) return;
        items.push_back({&object, own, alpha, clip, carrier, carrier && !windowInCarrier});
    }
};

}  // namespace

PaintedFields paintedFields(const engine::Group& root, engine::Size content) {
    return engine::paintedTextFields(root, content);
}

std::vector<PaintItem> listItems(const engine::Group& root, const QTransform& toDevice, const QRectF& area,
                                 bool snapScrolled, const PaintedFields& fields) {
    std::vector<PaintItem> items;
    Lister{snapScrolled, area, fields, items}.add(root, toDevice, 1, std::nullopt, nullptr, false, false);
    return items;
}

QRect plainDevicePixels(const QRectF& device) {
    QRect pixels;
    pixels.setCoords(qRound(device.left()), qRound(device.top()), qRound(device.right()) - 1, qRound(device.bottom()) - 1);
    return pixels;
}

QImage readyPicture(const engine::Image& image, const QTransform& toDevice, PictureCache& pictures, QRect* pixels) {
    const bool upright = toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0;
    const QRectF box = localBox(image);
    if (image.mask || !upright || box.width() <= 0 || box.height() <= 0) return {};
    const QRect at = plainDevicePixels(toDevice.mapRect(box));
    if (at.isEmpty()) return {};
    if (pixels) *pixels = at;
    return pictures.readyMade(image.file(), at.size());
}

bool paintItem(QPainter& p, const PaintItem& item, PictureCache& pictures, MapTiles* tiles) {
    p.setTransform(item.transform);
    p.setOpacity(item.opacity);
    const engine::DisplayObject& object = *item.object;
    switch (object.kind()) {
        case engine::Kind::Rect: paintRect(p, static_cast<const engine::Rect&>(object)); break;
        case engine::Kind::Text: return paintText(p, static_cast<const engine::Text&>(object), pictures);
        case engine::Kind::Image: return paintImage(p, static_cast<const engine::Image&>(object), pictures);
        case engine::Kind::MapView:
            paintMap(p, static_cast<const engine::MapView&>(object), localBox(object), tiles, pictures);
            break;
        case engine::Kind::TextField: paintField(p, static_cast<const engine::TextField&>(object)); break;
        default: break;
    }
    return true;
}

void setRenderHints(QPainter& painter) {
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
}

void paintTree(QPainter& painter, const engine::Group& root, PictureCache& pictures, MapTiles* tiles,
               const PaintedFields& fields) {
    pictures.beginPaint();
    painter.save();
    setRenderHints(painter);
    const QRectF device(0, 0, painter.device()->width(), painter.device()->height());
    const std::vector<PaintItem> items = listItems(root, painter.transform(), device, false, fields);
    // A clipping group's window takes the place of the painter's own clip while its objects paint.
    for (std::size_t i = 0; i < items.size();) {
        const std::optional<QRectF>& window = items[i].window;
        if (window) {
            painter.save();
            painter.resetTransform();
            painter.setClipRect(*window);
        }
        for (; i < items.size() && items[i].window == window; ++i) paintItem(painter, items[i], pictures, tiles);
        if (window) painter.restore();
    }
    painter.restore();
}

}  // namespace qtplatform

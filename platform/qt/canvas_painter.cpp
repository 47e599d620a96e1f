#include "canvas_painter.h"

#include "text_layout.h"

#include <QPainterPath>
#include <QElapsedTimer>
#include <cstdio>

namespace qtplatform {

namespace {

QColor toQColor(const engine::Color& c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); }

// The object's own box in its coordinates: the anchor point is the origin.
QRectF localBox(const engine::DisplayObject& object) {
    const engine::Size size = object.contentSize();
    return {-object.anchorX * size.width, -object.anchorY * size.height, size.width, size.height};
}

void paintRect(QPainter& p, const engine::Rect& rect) {
    const QRectF box = localBox(rect);
    QPainterPath path;
    path.addRoundedRect(box, rect.cornerRadius, rect.cornerRadius);
    if (rect.fill.a > 0) p.fillPath(path, toQColor(rect.fill));
    if (rect.stroke.a > 0 && rect.strokeWidth > 0) {
        QPen pen(toQColor(rect.stroke), rect.strokeWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.strokePath(path, pen);
    }
}

void paintText(QPainter& p, const engine::Text& text) {
    if (text.text().empty() || text.color.a <= 0) return;
    const LaidOutText laid = layOutText(text.text(), text.style());
    p.setPen(toQColor(text.color));
    laid.layout->draw(&p, localBox(text).topLeft());
}

// The picture with the mask's grey levels as its alpha: composed in a layer at device
// resolution, then drawn with the object's alpha.
void paintMasked(QPainter& p, const QImage& picture, const QRectF& box, const QImage& mask, QSizeF maskSize,
                 double alpha) {
    const QTransform toDevice = p.transform();
    const QRect deviceRect(0, 0, p.device()->width(), p.device()->height());
    const QRect layerRect = toDevice.mapRect(box).toAlignedRect() & deviceRect;
    if (layerRect.isEmpty()) return;

    QRectF maskBox(QPointF(), maskSize);
    maskBox.moveCenter(box.center());

    QImage layer(layerRect.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        lp.setTransform(toDevice * QTransform::fromTranslate(-layerRect.x(), -layerRect.y()));
        lp.setClipRect(maskBox);
        lp.drawImage(box, picture);
        lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        lp.drawImage(maskBox, mask);
    }
    p.save();
    p.resetTransform();
    p.setOpacity(alpha);
    p.drawImage(layerRect.topLeft(), layer);
    p.restore();
}

void paintImage(QPainter& p, const engine::Image& image, PictureCache& pictures, double alpha) {
    QElapsedTimer t; t.start();
    const QImage& picture = pictures.picture(image.file());
    std::fprintf(stderr, "MARK1 decode %.2f\n", t.nsecsElapsed()/1e6);
    if (picture.isNull()) return;
    const QRectF box = localBox(image);
    if (image.mask) {
        const QImage& mask = pictures.mask(*image.mask);
        const auto natural = engine::pictureSize(*image.mask);
        if (!mask.isNull() && natural) {
            const QSizeF maskSize(natural->width * image.maskScaleX, natural->height * image.maskScaleY);
            paintMasked(p, picture, box, mask, maskSize, alpha);
            return;
        }
    }
    p.drawImage(box, picture);
}

void paintObject(QPainter& p, const engine::DisplayObject& object, const QTransform& parent, double alpha,
                 PictureCache& pictures) {
    if (!object.visible || object.alpha <= 0) return;
    alpha *= object.alpha;
    const QTransform own = QTransform(object.xScale, 0, 0, object.yScale, object.x, object.y) * parent;
    switch (object.kind()) {
        case engine::Kind::Group:
            for (const auto& child : static_cast<const engine::Group&>(object).children())
                paintObject(p, *child, own, alpha, pictures);
            return;
        case engine::Kind::TextField: return;
        case engine::Kind::Rect:
        case engine::Kind::Text:
        case engine::Kind::Image: break;
    }
    p.setTransform(own);
    p.setOpacity(alpha);
    switch (object.kind()) {
        case engine::Kind::Rect: paintRect(p, static_cast<const engine::Rect&>(object)); break;
        case engine::Kind::Text: paintText(p, static_cast<const engine::Text&>(object)); break;
        case engine::Kind::Image: paintImage(p, static_cast<const engine::Image&>(object), pictures, alpha); break;
        default: break;
    }
}

}  // namespace

void paintTree(QPainter& painter, const engine::Group& root, PictureCache& pictures) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    paintObject(painter, root, painter.transform(), 1, pictures);
    painter.restore();
}

}  // namespace qtplatform

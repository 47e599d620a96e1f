#include "frame_painter.h"

#include "text_layout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace qtplatform {

namespace {

using engine::frames::Entry;
using engine::frames::PixelRect;

PixelRect pixelsOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect rectOf(const PixelRect& r) { return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }

// The pixels that QPainter's clip to `rect` leaves open: its edges rounded to the nearest
// pixel boundary.
QRect clipPixels(const QRectF& rect) {
    const int left = qRound(rect.left()), top = qRound(rect.top());
    return {left, top, qRound(rect.right()) - left, qRound(rect.bottom()) - top};
}

// The whole pixels inside `rect`.
QRect innerPixels(const QRectF& rect) {
    if (rect.isEmpty()) return {};
    const QPoint topLeft(static_cast<int>(std::ceil(rect.left())), static_cast<int>(std::ceil(rect.top())));
    const QPoint bottomRight(static_cast<int>(std::floor(rect.right())), static_cast<int>(std::floor(rect.bottom())));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

QRectF localBox(const engine::DisplayObject& object) {
    const engine::Size size = object.contentSize();
    return {-object.anchorX * size.width, -object.anchorY * size.height, size.width, size.height};
}

void addColor(double*& n, const engine::Color& c) {
    *n++ = c.r, *n++ = c.g, *n++ = c.b, *n++ = c.a;
}

// The looks, reach and solid part of one object to paint; nothing for one that paints nothing.
std::optional<Entry> entryOf(const PaintItem& item, std::size_t index, PictureCache& pictures,
                             const QRect& contentPixels) {
    Entry e;
    e.object = item.object;
    e.carrier = item.carrier;
    e.movesWithCarrier = item.movesWithCarrier;
    if (item.window) {
        const QRectF& w = *item.window;
        e.window = engine::frames::Window{w.left(), w.top(), w.right(), w.bottom()};
        // QPainter's clip leaves the same pixels open as move with a scroll.
        e.windowPixels = e.windowInner = pixelsOf(clipPixels(w));
    }
    e.placeX = item.transform.dx();
    e.placeY = item.transform.dy();
    e.item = index;
    const engine::DisplayObject& object = *item.object;
    const QTransform& t = item.transform;
    engine::frames::Looks& looks = e.looks;
    looks.kind = object.kind();
    double* n = looks.numbers.data();
    *n++ = t.m11(), *n++ = t.m12(), *n++ = t.m21(), *n++ = t.m22(), *n++ = item.opacity;
    *n++ = object.anchorX, *n++ = object.anchorY;
    const engine::Size size = object.contentSize();
    *n++ = size.width, *n++ = size.height;
    // How far past its box, in its own points, the object may paint; for a text, its glyphs' ink.
    double overhang = 0;
    std::optional<QRectF> ink;
    switch (object.kind()) {
        case engine::Kind::Rect: {
            const auto& rect = static_cast<const engine::Rect&>(object);
            if (rect.fill.a <= 0 && (rect.stroke.a <= 0 || rect.strokeWidth <= 0)) return std::nullopt;
            addColor(n, rect.fill);
            addColor(n, rect.stroke);
            *n++ = rect.strokeWidth, *n++ = rect.cornerRadius;
            const bool stroked = rect.stroke.a > 0 && rect.strokeWidth > 0;
            overhang = stroked ? rect.strokeWidth : 0;
            if (!stroked && rect.fill.a > 0 && t.type() <= QTransform::TxScale) {
                // Inside its rounded corners (innerPixels leaves out the blended edge pixels).
                const double inset = rect.cornerRadius * std::max(std::abs(t.m11()), std::abs(t.m22()));
                QRectF solid = t.mapRect(localBox(object)).adjusted(inset, inset, -inset, -inset);
                if (item.window) solid &= QRectF(clipPixels(*item.window));
                const QRect inner = innerPixels(solid);
                if (!inner.isEmpty()) e.solid = pixelsOf(inner);
            }
            break;
        }
        case engine::Kind::Text: {
            const auto& text = static_cast<const engine::Text&>(object);
            if (text.text().empty() || text.color.a <= 0) return std::nullopt;
            const engine::TextStyle& style = text.style();
            addColor(n, text.color);
            *n++ = style.size, *n++ = style.wrapWidth, *n++ = static_cast<double>(style.align), *n++ = style.maxLines;
            *n++ = style.font.bold;
            looks.text = text.text();
            looks.text += '\0';
            looks.text += style.font.family;
            ink = inkBounds(cachedLayout(text.text(), style)).translated(localBox(object).topLeft());
            break;
        }
        case engine::Kind::Image: {
            const auto& image = static_cast<const engine::Image&>(object);
            // A picture kept ready-made needs its file read only when it is made again.
            const QImage ready = readyPicture(image, t, pictures);
            const QImage picture = ready.isNull() ? pictures.picture(image.file()) : ready;
            if (picture.isNull()) return std::nullopt;
            *n++ = image.maskScaleX, *n++ = image.maskScaleY;
            // A file replaced by a download is a new picture.
            looks.text = image.file().string() + '\0' + std::to_string(picture.cacheKey());
            if (image.mask)
                looks.text += '\0' + image.mask->string() + '\0' + std::to_string(pictures.mask(*image.mask).cacheKey());
            break;
        }
        case engine::Kind::TextField: {
            const auto& field = static_cast<const engine::TextField&>(object);
            addColor(n, field.textColor);
            *n++ = field.fontSize, *n++ = static_cast<double>(field.align), *n++ = field.hasBackground;
            *n++ = field.secure, *n++ = field.multiline();
            looks.text = field.text() + '\0' + field.placeholder;
            break;
        }
        case engine::Kind::MapView: e.always = true; break;
        default: break;
    }
    const QRect limit = item.window ? clipPixels(*item.window) : contentPixels;
    if (e.always) {
        e.reach = pixelsOf(limit);
    } else {
        // Blended edge pixels; a glyph's picture may stand a pixel off its outline.
        const QRectF box =
            ink ? ink->adjusted(-1, -1, 1, 1) : localBox(object).adjusted(-overhang, -overhang, overhang, overhang);
        e.reach = pixelsOf(t.mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2) & limit);
    }
    return e;
}

// Moves the pixels of `window` by `shift`; what would come from outside it is left as it was.
void movePixels(QImage& frame, const QRect& window, QPoint shift) {
    const QRect to = window & window.translated(shift);
    if (to.isEmpty()) return;
    const int bytesPerPixel = frame.depth() / 8;
    const qsizetype stride = frame.bytesPerLine();
    uchar* bits = frame.bits();
    const std::size_t length = static_cast<std::size_t>(to.width()) * bytesPerPixel;
    const auto moveLine = [&](int y) {
        std::memmove(bits + y * stride + to.left() * bytesPerPixel,
                     bits + (y - shift.y()) * stride + (to.left() - shift.x()) * bytesPerPixel, length);
    };
    if (shift.y() > 0)
        for (int y = to.bottom(); y >= to.top(); --y) moveLine(y);
    else
        for (int y = to.top(); y <= to.bottom(); ++y) moveLine(y);
}

// Whether two lists paint the same, a map (which changes on its own) aside.
bool sameList(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Entry& x, const Entry& y) {
        return (x.always && y.always && x.object == y.object) || engine::frames::samePixels(x, y);
    });
}

// Few rectangles: each is painted over with everything that reaches into it.
constexpr int kMostRects = 12;

}  // namespace

std::vector<Entry> FramePainter::entries(const engine::Group& stage, engine::Size content,
                                        const Letterbox& letterbox, PictureCache& pictures,
                                        std::vector<PaintItem>& items) const {
    const QRect contentPixels = clipPixels(letterbox.toWindow(engine::Bounds{0, 0, content.width, content.height}));
    items = listItems(stage, letterbox.transform(), contentPixels, true, paintedFields(stage, content));
    std::vector<std::filesystem::path> files;
    for (const PaintItem& item : items)
        if (item.object->kind() == engine::Kind::Image) {
            const auto& image = static_cast<const engine::Image&>(*item.object);
            if (readyPicture(image, item.transform, pictures).isNull()) files.push_back(image.file());
        }
    pictures.preload(files);
    std::vector<Entry> now;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto entry = entryOf(items[i], i, pictures, contentPixels)) now.push_back(std::move(*entry));
    return now;
}

FramePainter::Plan FramePainter::plan(const engine::Group& stage, engine::Size content, const Letterbox& letterbox,
                                      QSize frame, PictureCache& pictures) {
    pictures.takeNews();
    pictures.beginPaint();
    std::vector<PaintItem> items;
    std::vector<Entry> now = entries(stage, content, letterbox, pictures, items);
    const engine::frames::Plan planned =
        planner_.plan(std::move(now), {0, 0, frame.width(), frame.height()}, whole_ || frame != lastSize_);
    Plan plan;
    if (planned.move) plan.move = Move{rectOf(planned.move->window), QPoint(planned.move->dx, planned.move->dy)};
    for (const PixelRect& r : planned.spoilt.rects()) plan.spoilt += rectOf(r);
    items_ = std::move(items);
    lastSize_ = frame;
    whole_ = false;
    return plan;
}

void FramePainter::paintEntries(QPainter& p, const QRegion& area, std::vector<Entry>& entries,
                                const std::vector<PaintItem>& items, const QRectF& contentWindow,
                                PictureCache& pictures, MapTiles* tiles) {
    std::vector<QRect> rects(area.begin(), area.end());
    if (rects.size() > kMostRects) rects = {area.boundingRect()};
    p.save();
    setRenderHints(p);
    for (const QRect& r : rects) {
        p.resetTransform();
        p.setOpacity(1);
        p.setClipRect(r);
        p.fillRect(r, Qt::black);
        const std::optional<QRectF>* clipped = nullptr;
        for (Entry& e : entries) {
            if (!rectOf(e.reach).intersects(r)) continue;
            const PaintItem& item = items[e.item];
            if (!clipped || *clipped != item.window) {
                // As a whole paint clips: to the content, or to a clipping group's window instead.
                p.resetTransform();
                p.setClipRect(item.window.value_or(contentWindow));
                p.setClipRect(r, Qt::IntersectClip);
                clipped = &item.window;
            }
            if (!paintItem(p, item, pictures, tiles)) e.waiting = true;
        }
    }
    p.restore();
}

void FramePainter::paintArea(QPainter& painter, const QRegion& area, const engine::Group& stage, engine::Size content,
                             const Letterbox& letterbox, PictureCache& pictures, MapTiles* tiles) {
    pictures.beginPaint();
    std::vector<PaintItem> items;
    std::vector<Entry> now = entries(stage, content, letterbox, pictures, items);
    // Painted in the middle of an event (a local event loop): the rest of the frame shows the last
    // plan, and the next plan starts afresh.
    std::vector<Entry>& last = planner_.last();
    const bool planned = sameList(last, now);
    if (!planned) invalidate();
    paintEntries(painter, area, now, items, letterbox.toWindow(engine::Bounds{0, 0, content.width, content.height}),
                 pictures, tiles);
    if (planned)
        for (std::size_t i = 0; i < now.size(); ++i) last[i].waiting = last[i].waiting || now[i].waiting;
}

bool FramePainter::waiting() const {
    const std::vector<Entry>& last = planner_.last();
    return std::any_of(last.begin(), last.end(), [](const Entry& e) { return e.waiting; });
}

QRegion FramePainter::paint(QImage& frame, const engine::Group& stage, engine::Size content,
                            const Letterbox& letterbox, PictureCache& pictures, MapTiles* tiles) {
    const Plan planned = plan(stage, content, letterbox, frame.size(), pictures);
    QRegion moved;
    if (planned.move) {
        movePixels(frame, planned.move->window, planned.move->shift);
        moved = planned.move->window & planned.move->window.translated(planned.move->shift);
    }
    if (!planned.spoilt.isEmpty()) {
        QPainter p(&frame);
        paintEntries(p, planned.spoilt, planner_.last(), items_,
                     letterbox.toWindow(engine::Bounds{0, 0, content.width, content.height}), pictures, tiles);
    }
    painted_ = planned.spoilt;
    return planned.spoilt + moved;
}

}  // namespace qtplatform

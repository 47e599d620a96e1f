#include "frame_painter.h"

#include "text_layout.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace qtplatform {

namespace {

using Entry = FramePainter::Entry;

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
std::optional<Entry> entryOf(const PaintItem& item, PictureCache& pictures, const QRect& contentPixels) {
    Entry e{item, {}, {item.transform.dx(), item.transform.dy()}, {}, {}, false};
    const engine::DisplayObject& object = *item.object;
    const QTransform& t = item.transform;
    FramePainter::Looks& looks = e.looks;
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
                e.solid = t.mapRect(localBox(object)).adjusted(inset, inset, -inset, -inset);
                if (item.window) e.solid &= QRectF(clipPixels(*item.window));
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
        e.reach = limit;
    } else {
        // Blended edge pixels; a glyph's picture may stand a pixel off its outline.
        const QRectF box =
            ink ? ink->adjusted(-1, -1, 1, 1) : localBox(object).adjusted(-overhang, -overhang, overhang, overhang);
        e.reach = t.mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2) & limit;
    }
    return e;
}

bool samePixels(const Entry& a, const Entry& b) {
    return !a.always && !b.always && a.place == b.place && a.item.window == b.item.window && a.looks == b.looks;
}

std::size_t hashOf(const Entry& e) {
    std::size_t h = std::hash<std::string>()(e.looks.text);
    const auto mix = [&h](double v) { h = h * 1000003u ^ std::hash<double>()(v); };
    mix(e.place.x());
    mix(e.place.y());
    for (const double v : e.looks.numbers) mix(v);
    return h;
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

// The scrolled list whose pixels are best moved: the carrier with the most objects that kept
// their looks and moved by the same whole number of pixels, and that move.
struct Scroll {
    const engine::Group* carrier = nullptr;
    QRect window;
    QPoint shift;
};

std::optional<Scroll> findScroll(const std::vector<Entry>& last, const std::vector<Entry>& now) {
    std::unordered_map<const engine::DisplayObject*, const Entry*> before;
    for (const Entry& e : last)
        if (e.item.movesWithCarrier) before.emplace(e.item.object, &e);
    std::map<std::tuple<const engine::Group*, int, int>, int> votes;
    for (const Entry& e : now) {
        if (!e.item.movesWithCarrier || !e.item.window) continue;
        const auto found = before.find(e.item.object);
        if (found == before.end()) continue;
        const Entry& was = *found->second;
        if (was.item.carrier != e.item.carrier || was.item.window != e.item.window || !(was.looks == e.looks)) continue;
        const QPointF moved = e.place - was.place;
        const QPoint whole(qRound(moved.x()), qRound(moved.y()));
        if (whole.isNull() || std::abs(moved.x() - whole.x()) > 1e-6 || std::abs(moved.y() - whole.y()) > 1e-6)
            continue;
        ++votes[{e.item.carrier, whole.x(), whole.y()}];
    }
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best == votes.end()) return std::nullopt;
    const auto [carrier, dx, dy] = best->first;
    const auto sample = std::find_if(now.begin(), now.end(), [c = carrier](const Entry& e) {
        return e.item.carrier == c && e.item.movesWithCarrier;
    });
    const QRect window = clipPixels(*sample->item.window);
    if (std::abs(dx) >= window.width() || std::abs(dy) >= window.height()) return std::nullopt;
    return Scroll{carrier, window, {dx, dy}};
}

// After the pixels of the scroll's window moved: the last entries where their pixels are now,
// and the pixels spoilt: those that came into view, and wherever something over the window
// that does not move along with it was or is, except where it is one colour both here and
// where the pixels came from.
QRegion moveEntries(std::vector<Entry>& last, const Scroll& scroll) {
    const QRect& w = scroll.window;
    const QPoint s = scroll.shift;
    QRegion spoilt = QRegion(w) - QRegion(w.translated(s));
    for (Entry& e : last) {
        const QRect inside = e.reach & w;
        if (inside.isEmpty()) continue;
        if (e.item.carrier == scroll.carrier && w.contains(e.reach)) {
            e.place += s;
            e.reach = e.reach.translated(s) & w;
            if (!e.item.movesWithCarrier && e.item.window) e.item.window = e.item.window->translated(s);
            continue;
        }
        const QRect solid = innerPixels(e.solid);
        const QRect same = solid & solid.translated(s);
        spoilt += ((QRegion(inside) + QRegion(inside.translated(s))) - QRegion(same)) & QRegion(w);
    }
    return spoilt;
}

// The pixels that differ between two lists: what appeared, went, changed or moved in the
// stacking order.
QRegion compare(const std::vector<Entry>& last, const std::vector<Entry>& now) {
    std::unordered_multimap<std::size_t, std::size_t> index;
    index.reserve(last.size());
    for (std::size_t i = 0; i < last.size(); ++i) index.emplace(hashOf(last[i]), i);
    std::vector<bool> matched(last.size(), false);
    QRegion spoilt;
    std::optional<std::size_t> highest;
    for (const Entry& e : now) {
        std::optional<std::size_t> match;
        const auto [from, to] = index.equal_range(hashOf(e));
        for (auto it = from; it != to; ++it)
            if (!matched[it->second] && samePixels(last[it->second], e) && (!match || it->second < *match))
                match = it->second;
        if (!match) {
            spoilt += e.reach;
            continue;
        }
        // Left out of the last paint, the picture is painted now that it may have come.
        if (last[*match].waiting) spoilt += e.reach;
        matched[*match] = true;
        // Below something that was above it: where they overlap, the stacking changed.
        if (highest && *match < *highest) spoilt += e.reach;
        highest = std::max(highest.value_or(0), *match);
    }
    for (std::size_t i = 0; i < last.size(); ++i)
        if (!matched[i]) spoilt += last[i].reach;
    return spoilt;
}

// Whether two lists paint the same, a map (which changes on its own) aside.
bool sameList(const std::vector<Entry>& a, const std::vector<Entry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Entry& x, const Entry& y) {
        return (x.always && y.always && x.item.object == y.item.object) || samePixels(x, y);
    });
}

// Few rectangles: each is painted over with everything that reaches into it.
constexpr int kMostRects = 12;

}  // namespace

std::vector<Entry> FramePainter::entries(const engine::Group& stage, engine::Size content,
                                        const Letterbox& letterbox, PictureCache& pictures) const {
    const QRect contentPixels = clipPixels(letterbox.toWindow(engine::Bounds{0, 0, content.width, content.height}));
    const std::vector<PaintItem> items =
        listItems(stage, letterbox.transform(), contentPixels, true, paintedFields(stage, content));
    std::vector<std::filesystem::path> files;
    for (const PaintItem& item : items)
        if (item.object->kind() == engine::Kind::Image) {
            const auto& image = static_cast<const engine::Image&>(*item.object);
            if (readyPicture(image, item.transform, pictures).isNull()) files.push_back(image.file());
        }
    pictures.preload(files);
    std::vector<Entry> now;
    for (const PaintItem& item : items)
        if (auto entry = entryOf(item, pictures, contentPixels)) now.push_back(std::move(*entry));
    return now;
}

FramePainter::Plan FramePainter::plan(const engine::Group& stage, engine::Size content, const Letterbox& letterbox,
                                      QSize frame, PictureCache& pictures) {
    pictures.takeNews();
    pictures.beginPaint();
    std::vector<Entry> now = entries(stage, content, letterbox, pictures);
    Plan plan;
    if (whole_ || frame != lastSize_) {
        plan.spoilt = QRect(QPoint(), frame);
    } else {
        if (const auto scroll = findScroll(last_, now)) {
            plan.move = Move{scroll->window, scroll->shift};
            plan.spoilt += moveEntries(last_, *scroll);
        }
        plan.spoilt += compare(last_, now);
        plan.spoilt &= QRect(QPoint(), frame);
    }
    last_ = std::move(now);
    lastSize_ = frame;
    whole_ = false;
    return plan;
}

void FramePainter::paintEntries(QPainter& p, const QRegion& area, std::vector<Entry>& entries,
                                const QRectF& contentWindow, PictureCache& pictures, MapTiles* tiles) {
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
            if (!e.reach.intersects(r)) continue;
            if (!clipped || *clipped != e.item.window) {
                // As a whole paint clips: to the content, or to a clipping group's window instead.
                p.resetTransform();
                p.setClipRect(e.item.window.value_or(contentWindow));
                p.setClipRect(r, Qt::IntersectClip);
                clipped = &e.item.window;
            }
            if (!paintItem(p, e.item, pictures, tiles)) e.waiting = true;
        }
    }
    p.restore();
}

void FramePainter::paintArea(QPainter& painter, const QRegion& area, const engine::Group& stage, engine::Size content,
                             const Letterbox& letterbox, PictureCache& pictures, MapTiles* tiles) {
    pictures.beginPaint();
    std::vector<Entry> now = entries(stage, content, letterbox, pictures);
    // Painted in the middle of an event (a local event loop): the rest of the frame shows the last
    // plan, and the next plan starts afresh.
    const bool planned = sameList(last_, now);
    if (!planned) invalidate();
    paintEntries(painter, area, now, letterbox.toWindow(engine::Bounds{0, 0, content.width, content.height}),
                 pictures, tiles);
    if (planned)
        for (std::size_t i = 0; i < now.size(); ++i) last_[i].waiting = last_[i].waiting || now[i].waiting;
}

bool FramePainter::waiting() const {
    return std::any_of(last_.begin(), last_.end(), [](const Entry& e) { return e.waiting; });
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
        paintEntries(p, planned.spoilt, last_, letterbox.toWindow(engine::Bounds{0, 0, content.width, content.height}),
                     pictures, tiles);
    }
    painted_ = planned.spoilt;
    return planned.spoilt + moved;
}

}  // namespace qtplatform

#include "painter.h"

#include "bridge.h"

#include "engine/map_view.h"
#include "engine/query.h"
#include "engine/text_field.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace webplatform {

namespace {

using engine::frames::Entry;
using Item = FramePainter::Item;

// The pixels that a window touches, and those wholly inside it.
PixelRect outerPixels(const Window& w) {
    return {static_cast<int>(std::floor(w.x0)), static_cast<int>(std::floor(w.y0)), static_cast<int>(std::ceil(w.x1)),
            static_cast<int>(std::ceil(w.y1))};
}
PixelRect innerPixels(const Window& w) {
    return {static_cast<int>(std::ceil(w.x0)), static_cast<int>(std::ceil(w.y0)), static_cast<int>(std::floor(w.x1)),
            static_cast<int>(std::floor(w.y1))};
}

// A box in an object's own points, seen in device pixels.
Window deviceBox(const Transform& t, double x, double y, double width, double height) {
    Window w{t.tx + t.sx * x, t.ty + t.sy * y, t.tx + t.sx * (x + width), t.ty + t.sy * (y + height)};
    if (w.x0 > w.x1) std::swap(w.x0, w.x1);
    if (w.y0 > w.y1) std::swap(w.y0, w.y1);
    return w;
}

// How far past its box an object may draw: a rectangle's outline, a glyph's overhang.
constexpr double kOverhang = 4;

// Few rectangles: each is painted over with everything that reaches into it.
constexpr std::size_t kMostRects = 12;

// A mask's natural size, read from its file once a frame however many pictures it cuts.
std::unordered_map<std::string, std::optional<engine::Size>> maskSizes;

std::optional<engine::Size> maskSize(const std::filesystem::path& mask) {
    const auto [at, added] = maskSizes.try_emplace(mask.string());
    if (added) at->second = engine::pictureSize(mask);
    return at->second;
}

// Which decoded picture the script draws for a file and mask, asked of the page once a frame
// however many objects show it (a row's ring and placeholder are in every row).
std::unordered_map<std::string, double> pictureVersions;

double pictureVersion(const std::string& file, const std::string& mask) {
    const auto [at, added] = pictureVersions.try_emplace(file + '\0' + mask);
    if (added) at->second = orvani_js_picture_version(file.c_str(), mask.c_str());
    return at->second;
}

void colour(const engine::Color& c, double* out) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

void addColour(double*& n, const engine::Color& c) {
    *n++ = c.r, *n++ = c.g, *n++ = c.b, *n++ = c.a;
}

using PaintedFields = std::unordered_set<const engine::TextField*>;

// Collects the objects to paint in painting order, skipping those wholly outside the canvas or
// their window (scrolled lists hold many).
struct Lister {
    Window area;
    const PaintedFields& fields;
    std::vector<Item>& items;

    void add(const engine::DisplayObject& object, const Transform& parent, double alpha,
             const std::optional<Window>& clip, const engine::Group* carrier, bool windowInCarrier,
             bool parentClips) {
        if (!object.visible || object.alpha <= 0) return;
        alpha *= object.alpha;
        Transform own = parent.then(object.x, object.y, object.xScale, object.yScale);
        if (object.kind() == engine::Kind::Group) {
            const auto& group = static_cast<const engine::Group&>(object);
            if (parentClips) {
                carrier = &group;
                windowInCarrier = false;
                own = own.onWholePixelsIn(parent);
            }
            std::optional<Window> window = clip;
            if (group.clip) {
                const engine::Bounds& c = *group.clip;
                const Window mine = deviceBox(own, c.xMin, c.yMin, c.xMax - c.xMin, c.yMax - c.yMin);
                window = clip ? clip->meet(mine) : mine;
                if (window->empty()) return;
                if (carrier) windowInCarrier = true;
            }
            for (const auto& child : group.children())
                add(*child, own, alpha, window, carrier, windowInCarrier, group.clip.has_value());
            return;
        }
        if (object.kind() == engine::Kind::TextField && !fields.count(static_cast<const engine::TextField*>(&object)))
            return;
        const engine::Size size = object.contentSize();
        const Window box = deviceBox(own, -object.anchorX * size.width - kOverhang,
                                     -object.anchorY * size.height - kOverhang, size.width + 2 * kOverhang,
                                     size.height + 2 * kOverhang);
        if (box.meet(clip ? clip->meet(area) : area).empty()) return;
        items.push_back({&object, own, alpha, clip, carrier, carrier && !windowInCarrier});
    }
};

// The looks, reach and solid part of one object to paint; nothing for one that paints nothing
// (a picture not decoded yet among them).
std::optional<Entry> entryOf(const Item& item, std::size_t index, const PixelRect& canvas) {
    Entry e;
    e.object = item.object;
    e.carrier = item.carrier;
    e.movesWithCarrier = item.movesWithCarrier;
    e.window = item.window;
    if (item.window) {
        e.windowPixels = outerPixels(*item.window);
        e.windowInner = innerPixels(*item.window);
    }
    e.placeX = item.transform.tx;
    e.placeY = item.transform.ty;
    e.item = index;
    const engine::DisplayObject& object = *item.object;
    const Transform& t = item.transform;
    engine::frames::Looks& looks = e.looks;
    looks.kind = object.kind();
    double* n = looks.numbers.data();
    const engine::Size size = object.contentSize();
    *n++ = t.sx, *n++ = t.sy, *n++ = item.alpha, *n++ = object.anchorX, *n++ = object.anchorY;
    *n++ = size.width, *n++ = size.height;
    switch (object.kind()) {
        case engine::Kind::Rect: {
            const auto& rect = static_cast<const engine::Rect&>(object);
            const bool stroked = rect.stroke.a > 0 && rect.strokeWidth > 0;
            if (rect.fill.a <= 0 && !stroked) return std::nullopt;
            e.clipSensitive = stroked || rect.cornerRadius > 0;
            addColour(n, rect.fill);
            addColour(n, stroked ? rect.stroke : engine::Color::none());
            *n++ = stroked ? rect.strokeWidth : 0, *n++ = rect.cornerRadius;
            *n++ = rect.width, *n++ = rect.height;
            if (!stroked) {
                // Inside its rounded corners, without the blended edge pixels.
                const double inset = rect.cornerRadius * std::max(std::abs(t.sx), std::abs(t.sy));
                Window solid = deviceBox(t, -object.anchorX * size.width, -object.anchorY * size.height, rect.width,
                                         rect.height);
                solid = {solid.x0 + inset, solid.y0 + inset, solid.x1 - inset, solid.y1 - inset};
                if (item.window) solid = solid.meet(*item.window);
                if (!solid.empty()) e.solid = innerPixels(solid);
            }
            break;
        }
        case engine::Kind::Text: {
            const auto& text = static_cast<const engine::Text&>(object);
            if (text.text().empty() || text.color.a <= 0) return std::nullopt;
            const engine::TextStyle& style = text.style();
            addColour(n, text.color);
            *n++ = style.size, *n++ = style.wrapWidth, *n++ = static_cast<double>(style.align), *n++ = style.maxLines;
            *n++ = style.font.bold;
            looks.text = text.text();
            looks.text += '\0';
            looks.text += style.font.family;
            break;
        }
        case engine::Kind::Image: {
            const auto& image = static_cast<const engine::Image&>(object);
            if (image.width <= 0 || image.height <= 0) return std::nullopt;
            const std::string mask = image.mask ? image.mask->string() : std::string();
            // Which decoded picture (and mask) the script draws: a file replaced is a new one.
            const double version = pictureVersion(image.file().string(), mask);
            if (version <= 0) return std::nullopt;
            *n++ = image.width, *n++ = image.height, *n++ = version;
            if (image.mask)
                if (const auto natural = maskSize(*image.mask)) {
                    *n++ = natural->width * image.maskScaleX;
                    *n++ = natural->height * image.maskScaleY;
                }
            looks.text = image.file().string() + '\0' + mask;
            break;
        }
        case engine::Kind::TextField: {
            const auto& field = static_cast<const engine::TextField&>(object);
            e.clipSensitive = true;
            addColour(n, field.textColor);
            *n++ = field.width, *n++ = field.height, *n++ = field.fontSize, *n++ = static_cast<double>(field.align);
            *n++ = field.hasBackground, *n++ = field.secure, *n++ = field.multiline();
            looks.text = field.text() + '\0' + field.placeholder;
            break;
        }
        case engine::Kind::MapView: e.always = true; break;
        default: return std::nullopt;
    }
    const PixelRect limit = item.window ? outerPixels(*item.window).meet(canvas) : canvas;
    if (e.always) {
        e.reach = limit;
    } else {
        const Window box = deviceBox(t, -object.anchorX * size.width - kOverhang,
                                     -object.anchorY * size.height - kOverhang, size.width + 2 * kOverhang,
                                     size.height + 2 * kOverhang);
        const PixelRect pixels = outerPixels(box);
        const PixelRect whole{pixels.x0 - 2, pixels.y0 - 2, pixels.x1 + 2, pixels.y1 + 2};
        e.reach = whole.meet(limit);
        e.cut = !limit.contains(whole);
    }
    if (e.reach.empty()) return std::nullopt;
    return e;
}

// The clip on the canvas while objects paint: a clipping group's window, inside the area.
struct Clipping {
    std::optional<Window> active;
    void use(const std::optional<Window>& window) {
        if (active == window) return;
        if (active) orvani_js_unclip();
        active = window;
        if (window) orvani_js_clip(window->x0, window->y0, window->x1 - window->x0, window->y1 - window->y0);
    }
};

void paintEntry(const Item& item) {
    const engine::DisplayObject& object = *item.object;
    const Transform& t = item.transform;
    const engine::Size size = object.contentSize();
    const double x = -object.anchorX * size.width;
    const double y = -object.anchorY * size.height;
    const double alpha = item.alpha;
    switch (object.kind()) {
        case engine::Kind::Rect: {
            const auto& rect = static_cast<const engine::Rect&>(object);
            double fill[4], stroke[4];
            colour(rect.fill, fill);
            colour(rect.strokeWidth > 0 ? rect.stroke : engine::Color::none(), stroke);
            orvani_js_rect(t.sx, t.sy, t.tx, t.ty, x, y, rect.width, rect.height, fill, stroke, rect.strokeWidth,
                           rect.cornerRadius, alpha);
            break;
        }
        case engine::Kind::Text: {
            const auto& text = static_cast<const engine::Text&>(object);
            double color[4];
            colour(text.color, color);
            const auto& style = text.style();
            orvani_js_text(t.sx, t.sy, t.tx, t.ty, x, y, text.text().c_str(), style.font.family.c_str(),
                           style.font.bold, style.size, style.wrapWidth, style.maxLines, static_cast<int>(style.align),
                           color, alpha);
            break;
        }
        case engine::Kind::Image: {
            const auto& image = static_cast<const engine::Image&>(object);
            std::string mask;
            double maskWidth = 0, maskHeight = 0;
            if (image.mask) {
                mask = image.mask->string();
                if (const auto natural = maskSize(*image.mask)) {
                    maskWidth = natural->width * image.maskScaleX;
                    maskHeight = natural->height * image.maskScaleY;
                }
            }
            orvani_js_image(t.sx, t.sy, t.tx, t.ty, x, y, image.width, image.height, image.file().c_str(),
                            mask.c_str(), maskWidth, maskHeight, alpha);
            break;
        }
        case engine::Kind::TextField: {
            const auto& field = static_cast<const engine::TextField&>(object);
            const bool placeholder = field.text().empty();
            std::string shown = placeholder ? field.placeholder : field.text();
            if (field.secure && !placeholder) {
                std::string dots;
                for (const char c : shown)
                    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) dots += "\u25CF";
                shown = std::move(dots);
            }
            double color[4];
            colour(field.textColor, color);
            orvani_js_field_paint(t.sx, t.sy, t.tx, t.ty, x, y, field.width, field.height, shown.c_str(), placeholder,
                                  field.fontSize, static_cast<int>(field.align), color, field.hasBackground,
                                  field.multiline(), alpha);
            break;
        }
        case engine::Kind::MapView: {
            const auto& map = static_cast<const engine::MapView&>(object);
            orvani_js_map(t.sx, t.sy, t.tx, t.ty, x, y, map.width, map.height, map.centre.latitude,
                          map.centre.longitude, map.zoom, map.marker.has_value(), map.marker ? map.marker->latitude : 0,
                          map.marker ? map.marker->longitude : 0, alpha);
            break;
        }
        default: break;
    }
}

}  // namespace

Letterbox Letterbox::fit(double pixelWidth, double pixelHeight, engine::Size content) {
    Letterbox box;
    box.scale = std::min(pixelWidth / content.width, pixelHeight / content.height);
    box.offsetX = (pixelWidth - content.width * box.scale) / 2;
    box.offsetY = (pixelHeight - content.height * box.scale) / 2;
    return box;
}

Transform paintedTransform(const engine::DisplayObject& object, const engine::Group& root, const Letterbox& box) {
    std::vector<const engine::DisplayObject*> chain;
    for (const engine::DisplayObject* o = &object; o; o = o == &root ? nullptr : o->parent()) chain.push_back(o);
    Transform t{box.scale, box.scale, box.offsetX, box.offsetY};
    bool parentClips = false;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const engine::DisplayObject& o = **it;
        Transform own = t.then(o.x, o.y, o.xScale, o.yScale);
        if (o.kind() == engine::Kind::Group && parentClips) own = own.onWholePixelsIn(t);
        parentClips = o.kind() == engine::Kind::Group && static_cast<const engine::Group&>(o).clip.has_value();
        t = own;
    }
    return t;
}

std::vector<Entry> FramePainter::entries(const engine::Group& root, engine::Size content, const Letterbox& box,
                                        const PixelRect& canvas, std::vector<Item>& items) const {
    items.clear();
    const PaintedFields fields = engine::paintedTextFields(root, content);
    const Window area{0, 0, static_cast<double>(canvas.x1), static_cast<double>(canvas.y1)};
    Lister{area, fields, items}.add(root, {box.scale, box.scale, box.offsetX, box.offsetY}, 1, std::nullopt, nullptr,
                                    false, false);
    std::vector<Entry> now;
    now.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        if (auto entry = entryOf(items[i], i, canvas)) now.push_back(std::move(*entry));
    return now;
}

namespace {

// Grows the area until every clip-sensitive entry that reaches into one of its rectangles lies
// whole inside it, and keeps it to a few rectangles.
void wholeSensitive(PixelArea& area, const std::vector<Entry>& entries, const PixelRect& canvas) {
    std::vector<const Entry*> sensitive;
    for (const Entry& e : entries)
        if (e.clipSensitive) sensitive.push_back(&e);
    for (int pass = 0; pass < 16; ++pass) {
        bool grown = false;
        std::vector<PixelRect> rects = area.rects();
        for (PixelRect& r : rects)
            for (const Entry* e : sensitive)
                if (!e->reach.meet(r).empty() && !r.contains(e->reach)) {
                    r = {std::min(r.x0, e->reach.x0), std::min(r.y0, e->reach.y0), std::max(r.x1, e->reach.x1),
                         std::max(r.y1, e->reach.y1)};
                    grown = true;
                }
        if (!grown) return;
        area = {};
        for (const PixelRect& r : rects) area.add(r);
        area.clipTo(canvas);
        area.simplify(kMostRects);
    }
    area = {};
    area.add(canvas);
}

}  // namespace

void FramePainter::paintArea(const PixelArea& area) const {
    for (const PixelRect& r : area.rects()) {
        orvani_js_area_begin(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
        Clipping clipping;
        for (const Entry& e : planner_.last()) {
            if (e.reach.meet(r).empty()) continue;
            const Item& item = items_[e.item];
            clipping.use(item.window);
            paintEntry(item);
        }
        clipping.use(std::nullopt);
        orvani_js_area_end();
    }
}

void FramePainter::paint(const engine::Group& root, engine::Size content, const Letterbox& box, double pixelWidth,
                         double pixelHeight) {
    const PixelRect canvas{0, 0, static_cast<int>(std::lround(pixelWidth)), static_cast<int>(std::lround(pixelHeight))};
    maskSizes.clear();
    pictureVersions.clear();
    std::vector<Item> items;
    std::vector<Entry> now = entries(root, content, box, canvas, items);
    const bool whole = whole_ || !(canvas == lastCanvas_);
    engine::frames::Plan plan = planner_.plan(std::move(now), canvas, whole);
    if (!whole) {
        plan.spoilt.simplify(kMostRects);
        wholeSensitive(plan.spoilt, planner_.last(), canvas);
    }
    items_ = std::move(items);
    lastCanvas_ = canvas;
    whole_ = false;
    orvani_js_begin_frame();
    if (plan.move) {
        const PixelRect to = plan.move->landing();
        orvani_js_move(to.x0, to.y0, to.x1 - to.x0, to.y1 - to.y0, plan.move->dx, plan.move->dy);
    }
    paintArea(plan.spoilt);
    orvani_js_end_frame();
}

void FramePainter::paintWhole(const engine::Group& root, engine::Size content, const Letterbox& box,
                              double pixelWidth, double pixelHeight) {
    const PixelRect canvas{0, 0, static_cast<int>(std::lround(pixelWidth)), static_cast<int>(std::lround(pixelHeight))};
    maskSizes.clear();
    pictureVersions.clear();
    std::vector<Item> items;
    const engine::frames::Plan plan = planner_.plan(entries(root, content, box, canvas, items), canvas, true);
    items_ = std::move(items);
    lastCanvas_ = canvas;
    whole_ = false;
    paintArea(plan.spoilt);
}

}  // namespace webplatform

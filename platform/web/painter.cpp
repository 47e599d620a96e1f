#include "painter.h"

#include "bridge.h"

#include "engine/map_view.h"
#include "engine/query.h"
#include "engine/text_field.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace webplatform {

namespace {

struct Transform {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    // `inner` placed in this one.
    Transform then(double x, double y, double xScale, double yScale) const {
        return {sx * xScale, sy * yScale, tx + sx * x, ty + sy * y};
    }
};

struct Window {
    double x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Window meet(const Window& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool operator==(const Window&) const = default;
};

// How far past its box an object may draw: a rectangle's outline, a glyph's overhang.
constexpr double kOverhang = 4;

struct Painter {
    double width, height;
    std::unordered_set<const engine::TextField*> painted;  // fields drawn here, not as inputs
    std::optional<Window> active;  // the clip set on the canvas now

    void useWindow(const std::optional<Window>& window) {
        if (active == window) return;
        if (active) orvani_js_unclip();
        active = window;
        if (window) orvani_js_clip(window->x0, window->y0, window->x1 - window->x0, window->y1 - window->y0);
    }

    static void colour(const engine::Color& c, double* out) {
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    }

    void paint(const engine::DisplayObject& object, const Transform& parent, double alpha,
               const std::optional<Window>& clip) {
        if (!object.visible || object.alpha <= 0) return;
        alpha *= object.alpha;
        const Transform own = parent.then(object.x, object.y, object.xScale, object.yScale);
        if (object.kind() == engine::Kind::Group) {
            const auto& group = static_cast<const engine::Group&>(object);
            std::optional<Window> window = clip;
            if (group.clip) {
                const engine::Bounds& c = *group.clip;
                Window mine{own.tx + own.sx * c.xMin, own.ty + own.sy * c.yMin, own.tx + own.sx * c.xMax,
                            own.ty + own.sy * c.yMax};
                if (mine.x0 > mine.x1) std::swap(mine.x0, mine.x1);
                if (mine.y0 > mine.y1) std::swap(mine.y0, mine.y1);
                window = clip ? clip->meet(mine) : mine;
                if (window->empty()) return;
            }
            for (const auto& child : group.children()) paint(*child, own, alpha, window);
            return;
        }
        if (object.kind() == engine::Kind::TextField &&
            !painted.count(static_cast<const engine::TextField*>(&object)))
            return;
        const engine::Size size = object.contentSize();
        const double x = -object.anchorX * size.width;
        const double y = -object.anchorY * size.height;
        // Objects wholly outside the canvas or their window are skipped: scrolled lists hold many.
        Window box{own.tx + own.sx * (x - kOverhang), own.ty + own.sy * (y - kOverhang),
                   own.tx + own.sx * (x + size.width + kOverhang), own.ty + own.sy * (y + size.height + kOverhang)};
        if (box.x0 > box.x1) std::swap(box.x0, box.x1);
        if (box.y0 > box.y1) std::swap(box.y0, box.y1);
        const Window area{0, 0, width, height};
        if (box.meet(clip ? clip->meet(area) : area).empty()) return;
        useWindow(clip);
        switch (object.kind()) {
            case engine::Kind::Rect: {
                const auto& rect = static_cast<const engine::Rect&>(object);
                double fill[4], stroke[4];
                colour(rect.fill, fill);
                colour(rect.strokeWidth > 0 ? rect.stroke : engine::Color::none(), stroke);
                orvani_js_rect(own.sx, own.sy, own.tx, own.ty, x, y, rect.width, rect.height, fill, stroke,
                               rect.strokeWidth, rect.cornerRadius, alpha);
                break;
            }
            case engine::Kind::Text: {
                const auto& text = static_cast<const engine::Text&>(object);
                if (text.text().empty() || text.color.a <= 0) break;
                double color[4];
                colour(text.color, color);
                const auto& style = text.style();
                orvani_js_text(own.sx, own.sy, own.tx, own.ty, x, y, text.text().c_str(), style.font.family.c_str(),
                               style.font.bold, style.size, style.wrapWidth, static_cast<int>(style.align), color,
                               alpha);
                break;
            }
            case engine::Kind::Image: {
                const auto& image = static_cast<const engine::Image&>(object);
                if (image.width <= 0 || image.height <= 0) break;
                std::string mask;
                double maskWidth = 0, maskHeight = 0;
                if (image.mask) {
                    mask = image.mask->string();
                    if (const auto natural = engine::pictureSize(*image.mask)) {
                        maskWidth = natural->width * image.maskScaleX;
                        maskHeight = natural->height * image.maskScaleY;
                    }
                }
                orvani_js_image(own.sx, own.sy, own.tx, own.ty, x, y, image.width, image.height,
                                image.file().c_str(), mask.c_str(), maskWidth, maskHeight, alpha);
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
                orvani_js_field_paint(own.sx, own.sy, own.tx, own.ty, x, y, field.width, field.height, shown.c_str(),
                                      placeholder, field.fontSize, static_cast<int>(field.align), color,
                                      field.hasBackground, field.multiline(), alpha);
                break;
            }
            case engine::Kind::MapView: {
                const auto& map = static_cast<const engine::MapView&>(object);
                orvani_js_map(own.sx, own.sy, own.tx, own.ty, x, y, map.width, map.height, map.centre.latitude,
                              map.centre.longitude, map.zoom, map.marker.has_value(),
                              map.marker ? map.marker->latitude : 0, map.marker ? map.marker->longitude : 0, alpha);
                break;
            }
            default: break;
        }
    }
};

}  // namespace

Letterbox Letterbox::fit(double pixelWidth, double pixelHeight, engine::Size content) {
    Letterbox box;
    box.scale = std::min(pixelWidth / content.width, pixelHeight / content.height);
    box.offsetX = (pixelWidth - content.width * box.scale) / 2;
    box.offsetY = (pixelHeight - content.height * box.scale) / 2;
    return box;
}

void paintTree(const engine::Group& root, engine::Size content, const Letterbox& box, double pixelWidth,
               double pixelHeight) {
    orvani_js_begin_frame(0, 0, 0);
    Painter painter{pixelWidth, pixelHeight, {}, std::nullopt};
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(root, fields);
    for (const auto& field : fields)
        if (engine::isShown(*field, content)) painter.painted.insert(field.get());
    if (!fields.empty())
        for (const auto& field : engine::nativeTextFields(root, content)) painter.painted.erase(field.get());
    painter.paint(root, {box.scale, box.scale, box.offsetX, box.offsetY}, 1, std::nullopt);
    painter.useWindow(std::nullopt);
    orvani_js_end_frame();
}

}  // namespace webplatform

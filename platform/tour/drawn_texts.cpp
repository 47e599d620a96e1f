#include "drawn_texts.h"

#include "engine/query.h"

#include <algorithm>
#include <cmath>

namespace tour {

namespace {

// What the canvas paints, in the order it paints it, with its box in device pixels.
struct Painted {
    const engine::DisplayObject* object;
    shots::Box box;
    double alpha;
};

void collect(const engine::Group& group, engine::Size content, const Placement& placement, std::vector<Painted>& out) {
    for (const auto& child : group.children()) {
        if (!child->visible) continue;
        if (child->kind() == engine::Kind::Group) {
            collect(static_cast<const engine::Group&>(*child), content, placement, out);
            continue;
        }
        if (child->kind() == engine::Kind::TextField || !engine::isShown(*child, content)) continue;
        const auto visible = engine::visibleBounds(*child);
        if (!visible) continue;
        out.push_back({child.get(), placement.pixelsInside(*visible), child->effectiveAlpha()});
    }
}

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

}  // namespace

shots::Box Placement::pixelsInside(const engine::Bounds& b) const {
    return {static_cast<int>(std::ceil(offsetX + b.xMin * scaleX)), static_cast<int>(std::ceil(offsetY + b.yMin * scaleY)),
            static_cast<int>(std::floor(offsetX + b.xMax * scaleX)),
            static_cast<int>(std::floor(offsetY + b.yMax * scaleY))};
}

bool contains(const shots::Box& outer, const shots::Box& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

shots::Box without(const shots::Box& box, const shots::Box& cover) {
    const shots::Box overlap = box.intersected(cover);
    if (overlap.empty()) return box;
    shots::Box rest = box;
    if (overlap.left == box.left && overlap.right == box.right) {
        if (overlap.top == box.top) rest.top = overlap.bottom;
        else if (overlap.bottom == box.bottom) rest.bottom = overlap.top;
    } else if (overlap.top == box.top && overlap.bottom == box.bottom) {
        if (overlap.left == box.left) rest.left = overlap.right;
        else if (overlap.right == box.right) rest.right = overlap.left;
    }
    if (contains(cover, box)) return {};
    return rest;
}

shots::Rgba toRgba(const engine::Color& c, double alpha) {
    const auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

std::vector<shots::DrawnText> treeTexts(const engine::Group& stage, engine::Size content, const Placement& placement,
                                        const std::vector<shots::Box>& above) {
    std::vector<shots::DrawnText> texts;
    const shots::Box whole = placement.pixelsInside({0, 0, content.width, content.height});
    std::vector<Painted> painted;
    collect(stage, content, placement, painted);
    for (size_t i = 0; i < painted.size(); ++i) {
        if (painted[i].object->kind() != engine::Kind::Text) continue;
        const auto& text = static_cast<const engine::Text&>(*painted[i].object);
        if (blank(text.text()) || text.color.a <= 0) continue;
        shots::DrawnText drawn{"text \"" + text.text() + "\"", painted[i].box.intersected(whole),
                               toRgba(text.color, painted[i].alpha), {}};
        for (size_t j = i + 1; j < painted.size() && !drawn.box.empty(); ++j) {
            const Painted& later = painted[j];
            const engine::Kind kind = later.object->kind();
            if (kind == engine::Kind::Image || kind == engine::Kind::MapView) {
                if (later.alpha >= 1) drawn.box = without(drawn.box, later.box);
            } else if (kind == engine::Kind::Rect) {
                const auto& rect = static_cast<const engine::Rect&>(*later.object);
                if (rect.fill.a <= 0 || later.box.intersected(drawn.box).empty()) continue;
                const bool opaque = rect.fill.a >= 1 && later.alpha >= 1;
                // Rounded corners cover less than the box: only what lies inside their inset.
                const int inset = static_cast<int>(std::ceil(rect.cornerRadius * placement.scale()));
                const shots::Box covered{later.box.left + inset, later.box.top, later.box.right - inset, later.box.bottom};
                if (opaque)
                    drawn.box = without(drawn.box, covered);
                else if (contains(later.box, drawn.box))
                    drawn.veils.push_back(toRgba(rect.fill, later.alpha));
            }
        }
        // Under a layer that dims it by half or more (the screen behind an overlay that waits
        // for an upload, say) a text is not for reading.
        double seen = 1;
        for (const shots::Rgba& veil : drawn.veils) seen *= 1 - veil.a / 255.0;
        if (seen <= 0.5) continue;
        for (const shots::Box& cover : above) drawn.box = without(drawn.box, cover);
        // A text cut down to a sliver (scrolled mostly out of its list, under a bar) may show
        // none of its ink: only one that shows half its height, and some width, is held to it.
        const shots::Box full = placement.pixelsInside(text.contentBounds());
        const int height = drawn.box.bottom - drawn.box.top, width = drawn.box.right - drawn.box.left;
        const int fullHeight = full.bottom - full.top, fullWidth = full.right - full.left;
        if (drawn.box.empty() || height * 2 < fullHeight || width * 2 < std::min(fullWidth, fullHeight)) continue;
        texts.push_back(std::move(drawn));
    }
    return texts;
}

}  // namespace tour

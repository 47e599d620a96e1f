#include "query.h"

#include <algorithm>

namespace engine {

namespace {

// Goes through the children from last to first, and visits a group's contents before the group
// itself. The root is not visited.
template <class F>
void walkTopmostFirst(const Group& group, F&& visit) {
    const auto& children = group.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->kind() == Kind::Group) walkTopmostFirst(static_cast<const Group&>(**it), visit);
        visit(*it);
    }
}

}  // namespace

bool isShown(const DisplayObject& object, Size content) {
    if (object.removed() || object.effectiveAlpha() <= 0) return false;
    const auto visible = visibleBounds(object);
    if (!visible) return false;
    const Bounds& b = *visible;
    // Edges count as inside: an object whose xMax is exactly 0 still passes.
    return b.xMax >= 0 && b.yMax >= 0 && b.xMin <= content.width && b.yMin <= content.height;
}

bool isFieldShown(const TextField& field, Size content) { return isShown(field, content) && shownWhole(field); }

namespace {

// Whether the object puts any pixel on the screen when shown.
bool paintsSomething(const DisplayObject& object) {
    switch (object.kind()) {
        case Kind::Group: return false;
        case Kind::Rect: {
            const auto& rect = static_cast<const Rect&>(object);
            return rect.fill.a > 0 || (rect.stroke.a > 0 && rect.strokeWidth > 0);
        }
        case Kind::Text: {
            const auto& text = static_cast<const Text&>(object);
            return !text.text().empty() && text.color.a > 0;
        }
        case Kind::Image:
        case Kind::TextField:
        case Kind::MapView: return true;
    }
    return false;
}

// Calls `visit` for every object that paints, bottom first, skipping hidden groups whole.
template <class F>
void walkPainted(const Group& group, F&& visit) {
    for (const auto& child : group.children()) {
        if (!child->visible || child->alpha <= 0) continue;
        if (child->kind() == Kind::Group)
            walkPainted(static_cast<const Group&>(*child), visit);
        else if (paintsSomething(*child))
            visit(child);
    }
}

bool within(const DisplayObject& object, const Group* group) {
    for (const Group* at = object.parent(); at; at = at->parent())
        if (at == group) return true;
    return false;
}

bool overlapping(const Bounds& a, const Bounds& b) {
    // Boxes that only touch, or meet by a rounding error, cover nothing of each other.
    constexpr double kSlack = 1e-3;
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kSlack &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kSlack;
}

}  // namespace

std::vector<std::shared_ptr<TextField>> nativeTextFields(const Group& root, Size content) {
    struct Painted {
        std::shared_ptr<DisplayObject> object;
        std::shared_ptr<TextField> field;  // none for what is not a field
        Bounds box;
    };
    // What is drawn from the first field on, with the part of it that shows.
    std::vector<Painted> painted;
    bool anyField = false;
    walkPainted(root, [&](const std::shared_ptr<DisplayObject>& object) {
        const bool field = object->kind() == Kind::TextField;
        anyField = anyField || field;
        if (!anyField) return;
        const auto box = visibleBounds(*object);
        if (!box) return;
        painted.push_back({object, field ? std::static_pointer_cast<TextField>(object) : nullptr, *box});
    });
    constexpr double kSlack = 1e-6;
    std::vector<std::shared_ptr<TextField>> native;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        const auto& field = painted[i].field;
        if (!field) continue;
        if (field->focused()) {
            if (isFieldShown(*field, content)) native.push_back(field);
            continue;
        }
        const Bounds b = field->contentBounds();
        const bool inside = b.xMin >= -kSlack && b.yMin >= -kSlack && b.xMax <= content.width + kSlack &&
                            b.yMax <= content.height + kSlack;
        if (!inside || !isFieldShown(*field, content)) continue;
        // What the field's own group draws over it (a sign-in screen's hint in an empty field)
        // is the screen's own design, which a native input shows through.
        const Group* own = field->parent();
        const bool covered = std::any_of(painted.begin() + static_cast<std::ptrdiff_t>(i) + 1, painted.end(),
                                         [&](const Painted& above) {
                                             return overlapping(above.box, b) && !within(*above.object, own);
                                         });
        if (!covered) native.push_back(field);
    }
    return native;
}

std::unordered_set<const TextField*> paintedTextFields(const Group& root, Size content) {
    std::vector<std::shared_ptr<TextField>> all;
    collectTextFields(root, all);
    std::unordered_set<const TextField*> painted;
    if (all.empty()) return painted;
    for (const auto& field : all)
        if (isShown(*field, content)) painted.insert(field.get());
    for (const auto& field : nativeTextFields(root, content)) painted.erase(field.get());
    return painted;
}

std::vector<std::shared_ptr<Text>> findShownTexts(const Group& root, std::string_view text, Size content) {
    std::vector<std::shared_ptr<Text>> found;
    walkTopmostFirst(root, [&](const std::shared_ptr<DisplayObject>& object) {
        if (object->kind() != Kind::Text) return;
        auto t = std::static_pointer_cast<Text>(object);
        // The cheap text comparison runs first, so bounds are worked out only for matches.
        if (t->text() == text && isShown(*t, content)) found.push_back(t);
    });
    return found;
}

std::vector<std::shared_ptr<Image>> findShownImages(const Group& root, std::string_view name, Size content) {
    std::vector<std::shared_ptr<Image>> found;
    walkTopmostFirst(root, [&](const std::shared_ptr<DisplayObject>& object) {
        if (object->kind() != Kind::Image) return;
        auto image = std::static_pointer_cast<Image>(object);
        const std::filesystem::path& file = image->file();
        // Only the last path component is compared, so a name that includes a folder matches
        // nothing.
        if ((file.filename() == name || file.stem() == name) && isShown(*image, content)) found.push_back(image);
    });
    return found;
}

std::vector<std::shared_ptr<TextField>> shownTextFields(const Group& root, Size content) {
    std::vector<std::shared_ptr<TextField>> fields;
    collectTextFields(root, fields);
    std::erase_if(fields, [&](const auto& f) { return !isFieldShown(*f, content); });
    // Only an exactly equal top edge makes a row: fields at (200, 100) and (20, 100) come out with
    // x = 20 first, but one at y = 99.5 precedes both. Fields at the same corner keep the order
    // they were collected in.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) {
        const Bounds ba = a->contentBounds(), bb = b->contentBounds();
        if (ba.yMin != bb.yMin) return ba.yMin < bb.yMin;
        return ba.xMin < bb.xMin;
    });
    return fields;
}

std::optional<Point> largestWheelTaker(const Group& root, Size content) {
    std::optional<Bounds> largest;
    auto area = [](const Bounds& b) { return b.width() * b.height(); };
    walkTopmostFirst(root, [&](const std::shared_ptr<DisplayObject>& object) {
        if (object->wheelListeners().empty() || !isShown(*object, content)) return;
        const auto visible = visibleBounds(*object);
        if (!visible) return;
        const Bounds onScreen{std::max(visible->xMin, 0.0), std::max(visible->yMin, 0.0),
                              std::min(visible->xMax, content.width), std::min(visible->yMax, content.height)};
        if (onScreen.width() <= 0 || onScreen.height() <= 0) return;
        if (!largest || area(onScreen) > area(*largest)) largest = onScreen;
    });
    if (!largest) return std::nullopt;
    return Point{(largest->xMin + largest->xMax) / 2, (largest->yMin + largest->yMax) / 2};
}

}  // namespace engine

/*
 * Searches a display tree for what the user can see. Texts and images are found by a walk from
 * topmost to bottommost, while text fields are collected, filtered and then sorted by position.
 * All of them rest on isShown, which fields tighten by also having to be uncut.
 */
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

}  // namespace engine

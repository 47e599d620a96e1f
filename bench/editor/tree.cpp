/*
 * Looks things up in the display tree with one recursive walk that only reads. The walk passes on
 * the shared handles that groups hold, from which the searches make owning results and the census
 * makes weak ones. A root comes as a plain reference without such a handle, so searches and census
 * leave it out, while walk and countObjects visit it first.
 */
#include "tree.h"

#include <algorithm>

namespace bench {

namespace {

// Walks below `group` with the shared handles that the groups hold.
void walkChildren(const engine::Group& group,
                  const std::function<void(const std::shared_ptr<engine::DisplayObject>&)>& visit) {
    for (const auto& child : group.children()) {
        // Depth first: for a group A holding a1, followed by its sibling B, the order is A, a1, B.
        visit(child);
        if (child->kind() == engine::Kind::Group) walkChildren(static_cast<const engine::Group&>(*child), visit);
    }
}

// The first object of that kind below `root`, parents first, for which `matches` holds.
template <class Object>
std::shared_ptr<Object> findFirst(const engine::Group& root, engine::Kind kind,
                                  const std::function<bool(const Object&)>& matches) {
    std::shared_ptr<Object> found;
    walkChildren(root, [&](const std::shared_ptr<engine::DisplayObject>& object) {
        // The walk has no early stop; after the first match the remaining objects are merely
        // passed over. The kind must be checked before `matches`, because the cast relies on it.
        if (!found && object->kind() == kind && matches(static_cast<const Object&>(*object)))
            found = std::static_pointer_cast<Object>(object);
    });
    return found;
}

}  // namespace

void walk(const engine::DisplayObject& root, const std::function<void(const engine::DisplayObject&)>& visit) {
    visit(root);
    if (root.kind() == engine::Kind::Group)
        walkChildren(static_cast<const engine::Group&>(root), [&](const auto& child) { visit(*child); });
}

std::size_t countObjects(const engine::DisplayObject& root) {
    std::size_t count = 0;
    walk(root, [&count](const engine::DisplayObject&) { ++count; });
    return count;
}

std::shared_ptr<engine::Text> findText(const engine::Group& root, std::string_view text) {
    // The whole text must be equal; a label that merely contains `text` does not match.
    return findFirst<engine::Text>(root, engine::Kind::Text, [text](const engine::Text& t) { return t.text() == text; });
}

std::shared_ptr<engine::Image> findImage(const engine::Group& root, std::string_view fileName) {
    return findFirst<engine::Image>(root, engine::Kind::Image,
                                    [fileName](const engine::Image& i) { return i.file().filename() == fileName; });
}

std::vector<std::weak_ptr<const engine::DisplayObject>> census(const engine::Group& root) {
    std::vector<std::weak_ptr<const engine::DisplayObject>> handles;
    // Stored as weak handles: shared ones would keep the objects alive and spoil the later count.
    walkChildren(root, [&handles](const std::shared_ptr<engine::DisplayObject>& object) { handles.push_back(object); });
    return handles;
}

std::size_t stillAlive(const std::vector<std::weak_ptr<const engine::DisplayObject>>& handles) {
    // Counts handles, not distinct objects: one that was put in the list twice and still lives
    // counts as two.
    return static_cast<std::size_t>(
        std::count_if(handles.begin(), handles.end(), [](const auto& handle) { return !handle.expired(); }));
}

}  // namespace bench

/*
 * Keeps the display tree consistent and computes where its objects lie. Groups hold their children
 * by shared pointer while a child holds a plain pointer to its parent, so both sides must change
 * together. Bounds are worked out on request: contentBounds climbs to the root for its transform,
 * while childBounds descends through nested groups. Clips enter through shownBounds on the way
 * down and through visibleBounds and shownWhole on the way up.
 */
#include "display.h"

#include <algorithm>
#include <cassert>

namespace engine {

namespace {

// Position and scale that take a point of an object's own coordinates into content coordinates.
struct Transform {
    double tx = 0, ty = 0, sx = 1, sy = 1;

    Point apply(Point p) const { return {tx + sx * p.x, ty + sy * p.y}; }
};

// Collects the ancestors, then composes from the root down, because a position is measured in its
// parent's scale and not in the object's own. With a parent at x = 10 scaled by 2 and a child at x
// = 5, the child's origin lands at 10 + 2 * 5 = 20.
Transform worldTransform(const DisplayObject& object) {
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* o = &object; o; o = o->parent()) chain.push_back(o);
    Transform t;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const DisplayObject& o = **it;
        t.tx += t.sx * o.x;
        t.ty += t.sy * o.y;
        t.sx *= o.xScale;
        t.sy *= o.yScale;
    }
    return t;
}

Bounds localBox(const DisplayObject& object) {
    const Size size = object.contentSize();
    // The anchor becomes the origin: a width of 100 with anchorX 0.5 spans -50 to 50.
    const double left = -object.anchorX * size.width;
    const double top = -object.anchorY * size.height;
    return {left, top, left + size.width, top + size.height};
}

Bounds transformed(const Transform& t, const Bounds& b) {
    const Point a = t.apply({b.xMin, b.yMin});
    const Point c = t.apply({b.xMax, b.yMax});
    // A negative scale swaps the corners, so minimum and maximum are picked anew.
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

void unite(std::optional<Bounds>& into, const Bounds& b) {
    // Starting from the first box, not from a zero one, keeps the origin from being counted as
    // content.
    if (!into) {
        into = b;
        return;
    }
    into->xMin = std::min(into->xMin, b.xMin);
    into->yMin = std::min(into->yMin, b.yMin);
    into->xMax = std::max(into->xMax, b.xMax);
    into->yMax = std::max(into->yMax, b.yMax);
}

// The part of `box` inside `window`. A box that only touches the window's edge is not in it;
// one without width or height (a point, a line) is when it lies on or inside the edge.
std::optional<Bounds> overlap(const Bounds& box, const Bounds& window) {
    const Bounds r{std::max(box.xMin, window.xMin), std::max(box.yMin, window.yMin),
                   std::min(box.xMax, window.xMax), std::min(box.yMax, window.yMax)};
    // A box from 0 to 10 against a window from 10 to 20 gives 10 < 10 and is dropped, while a
    // zero-width line at 10 passes 10 <= 10.
    const bool acrossX = box.width() > 0 ? r.xMin < r.xMax : r.xMin <= r.xMax;
    const bool acrossY = box.height() > 0 ? r.yMin < r.yMax : r.yMin <= r.yMax;
    if (!acrossX || !acrossY) return std::nullopt;
    return r;
}

// What a group shows in its own coordinates: its children, cut to its clip. Nothing when it
// shows nothing.
std::optional<Bounds> shownBounds(const Group& group) {
    if (group.children().empty()) return std::nullopt;
    const Bounds children = group.childBounds();
    return group.clip ? overlap(children, *group.clip) : children;
}

const TextMetrics* installedMetrics = nullptr;

}  // namespace

Bounds DisplayObject::contentBounds() const {
    const Transform t = worldTransform(*this);
    if (kind_ != Kind::Group) return transformed(t, localBox(*this));
    return transformed(t, shownBounds(static_cast<const Group&>(*this)).value_or(Bounds{}));
}

Point DisplayObject::contentToLocal(Point content) const {
    const Transform t = worldTransform(*this);
    return {(content.x - t.tx) / t.sx, (content.y - t.ty) / t.sy};
}

double DisplayObject::effectiveAlpha() const {
    double a = 1;
    for (const DisplayObject* o = this; o; o = o->parent()) {
        if (!o->visible) return 0;
        a *= o->alpha;
    }
    return a;
}

void DisplayObject::removeSelf() {
    if (removed_) return;
    // Keep ourselves alive while the parent lets go of us.
    auto keep = shared_from_this();
    // Detaching comes first, since markRemoved clears parent_ and the group could no longer be
    // reached.
    if (parent_) parent_->detach(*this);
    markRemoved();
}

void DisplayObject::markRemoved() {
    removed_ = true;
    parent_ = nullptr;
}

void Group::insert(std::shared_ptr<DisplayObject> child) { insertAt(children_.size(), std::move(child)); }

void Group::insertAt(size_t index, std::shared_ptr<DisplayObject> child) {
    assert(child && child.get() != this);
    if (child->removed_) return;
    if (child->parent_) child->parent_->detach(*child);
    // Clamped after the detach, which may have shortened this very list: moving one of three
    // children to the top through insert passes 3, and the list now holds 2.
    index = std::min(index, children_.size());
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
}

void Group::toFront(const DisplayObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    // The copy keeps the child alive between the erase and its return to the list; parent_ stays
    // as it was.
    auto keep = *it;
    children_.erase(it);
    children_.push_back(std::move(keep));
}

void Group::toBack(const DisplayObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    auto keep = *it;
    children_.erase(it);
    children_.insert(children_.begin(), std::move(keep));
}

void Group::clear() {
    // Empties the list before marking, so no child is still listed here once it counts as removed.
    // Marking a nested group clears it in turn, which carries the removal down the subtree.
    auto children = std::move(children_);
    children_.clear();
    for (auto& child : children) child->markRemoved();
}

// Unlinks without setting removed_, which lets insertAt move an object between groups. Callers
// hold their own reference, as the erase gives up the group's.
void Group::detach(const DisplayObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    (*it)->parent_ = nullptr;
    children_.erase(it);
}

void Group::markRemoved() {
    clear();
    DisplayObject::markRemoved();
}

Bounds Group::childBounds() const {
    std::optional<Bounds> all;
    for (const auto& child : children_) {
        if (!child->visible) continue;
        Bounds b;
        // One level is enough, since shownBounds reports a nested group in that group's own
        // coordinates.
        Transform t{child->x, child->y, child->xScale, child->yScale};
        if (child->kind() == Kind::Group) {
            const auto shown = shownBounds(static_cast<const Group&>(*child));
            if (!shown) continue;
            b = transformed(t, *shown);
        } else {
            b = transformed(t, localBox(*child));
        }
        unite(all, b);
    }
    return all.value_or(Bounds{});
}

// Starts at the parent because contentBounds has already applied a group's own clip. The loop ends
// as soon as one window leaves nothing.
std::optional<Bounds> visibleBounds(const DisplayObject& object) {
    std::optional<Bounds> visible = object.contentBounds();
    for (const Group* g = object.parent(); g && visible; g = g->parent())
        if (g->clip) visible = overlap(*visible, transformed(worldTransform(*g), *g->clip));
    return visible;
}

bool shownWhole(const DisplayObject& object) {
    // A removed object has no parent, so without this test the loop below would find no clip and
    // report it as shown.
    if (object.removed() || object.effectiveAlpha() <= 0) return false;
    // Positions that scrolling computed may miss a window's edge by a rounding error.
    constexpr double kSlack = 1e-6;
    const Bounds b = object.contentBounds();
    for (const Group* g = object.parent(); g; g = g->parent()) {
        if (!g->clip) continue;
        const Bounds w = transformed(worldTransform(*g), *g->clip);
        if (b.xMin < w.xMin - kSlack || b.yMin < w.yMin - kSlack || b.xMax > w.xMax + kSlack || b.yMax > w.yMax + kSlack)
            return false;
    }
    return true;
}

std::shared_ptr<Rect> Rect::make(double width, double height) {
    auto rect = std::shared_ptr<Rect>(new Rect);
    rect->width = width;
    rect->height = height;
    return rect;
}

const TextMetrics* TextMetrics::current() { return installedMetrics; }
// The pointer is borrowed, so it must be replaced or set to null before the metrics object is
// destroyed.
void TextMetrics::install(const TextMetrics* metrics) { installedMetrics = metrics; }

std::shared_ptr<Text> Text::make(std::string text, TextStyle style) {
    auto t = std::shared_ptr<Text>(new Text);
    t->text_ = std::move(text);
    t->style_ = std::move(style);
    return t;
}

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    measured_.reset();
}

void Text::setStyle(TextStyle style) {
    style_ = std::move(style);
    measured_.reset();
}

Size Text::contentSize() const {
    if (!measured_) {
        const TextMetrics* metrics = TextMetrics::current();
        // The zero size is not cached, so the text is measured once metrics are installed.
        if (!metrics) return {};
        measured_ = metrics->measure(text_, style_);
    }
    return *measured_;
}

std::shared_ptr<Image> Image::load(const std::filesystem::path& file) {
    const auto size = pictureSize(file);
    if (!size) return nullptr;
    auto image = make(file, size->width, size->height);
    return image;
}

std::shared_ptr<Image> Image::make(const std::filesystem::path& file, double width, double height) {
    auto image = std::shared_ptr<Image>(new Image);
    image->file_ = file;
    // An unreadable file leaves a natural size of zero, while the displayed size still follows the
    // arguments.
    image->natural_ = pictureSize(file).value_or(Size{});
    image->width = width;
    image->height = height;
    return image;
}

std::shared_ptr<Group> newGroup(Group& parent) {
    auto group = Group::make();
    parent.insert(group);
    return group;
}

std::shared_ptr<Rect> newRect(Group& parent, double x, double y, double width, double height) {
    auto rect = Rect::make(width, height);
    rect->x = x;
    rect->y = y;
    parent.insert(rect);
    return rect;
}

// The anchors keep their default of 0.5, so x and y place the centre of the text until the caller
// changes them.
std::shared_ptr<Text> newText(Group& parent, std::string text, double x, double y, TextStyle style) {
    auto t = Text::make(std::move(text), std::move(style));
    t->x = x;
    t->y = y;
    parent.insert(t);
    return t;
}

std::shared_ptr<Image> newImage(Group& parent, const std::filesystem::path& file, double width, double height) {
    auto image = Image::make(file, width, height);
    parent.insert(image);
    return image;
}

}  // namespace engine

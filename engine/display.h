// The display tree: groups, rectangles, texts, pictures and native text fields, each placed in
// logical content points. A group owns its children; removing an object removes its whole
// subtree, and every weak handle to anything in it then locks to nothing.
//
// Dos and don'ts:
// - Make objects with the new* functions; they insert into the parent at the top of its stack.
// - Keep a Weak<T> (obj->weak()) in anything that outlives the current event: timers, tweens,
//   request callbacks, download listeners, alert choices. Never keep a raw pointer or `this`.
// - removeSelf() is the one way to take an object off screen for good; its timers and tweens
//   stop with it. Hiding (visible = false) keeps everything alive.
// - A group with a clip shows and takes touches only inside its window. Platforms draw a native
//   field only while shownWhole() holds: a native input cannot be cut in half.
#pragma once

#include "geometry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Group;
struct TouchEvent;
struct WheelEvent;

// A handle that locks only while the object exists and has not been removed.
template <class T>
class Weak {
public:
    Weak() = default;
    explicit Weak(const std::shared_ptr<T>& object) : object_(object) {}

    std::shared_ptr<T> lock() const {
        auto object = object_.lock();
        return object && !object->removed() ? object : nullptr;
    }
    bool expired() const { return lock() == nullptr; }

private:
    std::weak_ptr<T> object_;
};

// Return true to consume the touch; a consumer of "began" keeps the touch until it ends.
using TouchListener = std::function<bool(const TouchEvent&)>;
// Return true to consume the wheel turn.
using WheelListener = std::function<bool(const WheelEvent&)>;

enum class Kind { Group, Rect, Text, Image, TextField, MapView };

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }

    // Position of the anchor point in the parent's coordinates.
    double x = 0;
    double y = 0;
    // Which point of the object's own box sits at (x, y): 0 left/top, 0.5 centre, 1 right/bottom.
    // Groups ignore anchors: their origin is at (x, y).
    double anchorX = 0.5;
    double anchorY = 0.5;
    double xScale = 1;
    double yScale = 1;
    double alpha = 1;
    bool visible = true;
    // Lets an invisible or fully transparent object still receive touches.
    bool hitTestable = false;

    // The box in the object's own coordinates, before its scale (empty for a group).
    virtual Size contentSize() const { return {}; }
    // The box in content coordinates, after every ancestor's position and scale.
    Bounds contentBounds() const;
    // Converts a point from content coordinates into this object's own coordinates.
    Point contentToLocal(Point content) const;
    // The alpha with every ancestor's alpha applied; 0 when it or an ancestor is hidden.
    double effectiveAlpha() const;

    Group* parent() const { return parent_; }
    bool removed() const { return removed_; }
    // Takes the object out of its parent and marks it and its subtree removed.
    void removeSelf();

    void addTouchListener(TouchListener listener) { touchListeners_.push_back(std::move(listener)); }
    const std::vector<TouchListener>& touchListeners() const { return touchListeners_; }
    void addWheelListener(WheelListener listener) { wheelListeners_.push_back(std::move(listener)); }
    const std::vector<WheelListener>& wheelListeners() const { return wheelListeners_; }
    // Sees every phase of each touch held by something inside this object, before the holder
    // does (Began right after the holder took it). Returning true takes the touch over: the
    // holder gets TouchPhase::Cancelled, and the later phases go to this object's own touch
    // listeners. A scrolling view uses it to let a child have a tap but not a drag.
    void setTouchInterceptor(TouchListener interceptor) { touchInterceptor_ = std::move(interceptor); }
    const TouchListener& touchInterceptor() const { return touchInterceptor_; }

protected:
    explicit DisplayObject(Kind kind) : kind_(kind) {}

private:
    friend class Group;
    virtual void markRemoved();

    Kind kind_;
    Group* parent_ = nullptr;
    bool removed_ = false;
    std::vector<TouchListener> touchListeners_;
    std::vector<WheelListener> wheelListeners_;
    TouchListener touchInterceptor_;
};

// weak(obj) gives the handle to keep in callbacks: `[row = weak(row)] { if (auto r = row.lock()) ... }`.
template <class T>
Weak<T> weak(const std::shared_ptr<T>& object) {
    return Weak<T>(object);
}

class Group : public DisplayObject {
public:
    static std::shared_ptr<Group> make() { return std::shared_ptr<Group>(new Group); }

    // Inserts at the top of the stack, taking the object out of its old parent first.
    void insert(std::shared_ptr<DisplayObject> child);
    void insertAt(size_t index, std::shared_ptr<DisplayObject> child);
    void toFront(const DisplayObject& child);
    void toBack(const DisplayObject& child);
    // Removes every child (each as by removeSelf).
    void clear();

    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }
    size_t numChildren() const { return children_.size(); }
    // The bounds enclosing all visible descendants, in this group's coordinates (height of a
    // group in layout terms: yMax - yMin); a clipped descendant counts only inside its clip.
    Bounds childBounds() const;

    // The window, in this group's own coordinates, outside which nothing of the group is drawn
    // or touched; nothing: no clipping.
    std::optional<Bounds> clip;

private:
    friend class DisplayObject;
    Group() : DisplayObject(Kind::Group) {}
    void detach(const DisplayObject& child);
    void markRemoved() override;

    std::vector<std::shared_ptr<DisplayObject>> children_;
};

class Rect : public DisplayObject {
public:
    static std::shared_ptr<Rect> make(double width, double height);

    double width = 0;
    double height = 0;
    Color fill = Color::white();
    Color stroke = Color::none();
    double strokeWidth = 0;
    double cornerRadius = 0;

    Size contentSize() const override { return {width, height}; }

private:
    Rect() : DisplayObject(Kind::Rect) {}
};

struct Font {
    std::string family;  // empty: the platform's system font
    bool bold = false;

    static Font system() { return {}; }
    static Font systemBold() { return {"", true}; }
    bool operator==(const Font&) const = default;
};

enum class Align { Left, Center, Right };

struct TextStyle {
    Font font;
    double size = 14;
    // 0: one line, never shortened. Otherwise the text wraps within this width and the box is
    // this wide; `align` places the lines inside the box.
    double wrapWidth = 0;
    Align align = Align::Left;
    // With a wrap width: at most this many lines (0: any number). A text that needs more shows
    // the lines that fit, the last one ended with "…" where the text is cut; the box is as high
    // as the lines shown. The text itself stays whole.
    int maxLines = 0;
};

// The platform measures texts; the engine installs it while it runs.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual Size measure(const std::string& text, const TextStyle& style) const = 0;

    static const TextMetrics* current();
    static void install(const TextMetrics* metrics);
};

class Text : public DisplayObject {
public:
    static std::shared_ptr<Text> make(std::string text, TextStyle style);

    Color color = Color::black();

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextStyle& style() const { return style_; }
    void setStyle(TextStyle style);
    Size contentSize() const override;

private:
    Text() : DisplayObject(Kind::Text) {}

    std::string text_;
    TextStyle style_;
    mutable std::optional<Size> measured_;
};

class Image : public DisplayObject {
public:
    // A picture file at its natural size in points, read from the file's header.
    // Gives nothing when the file is missing or is no picture that the engine can read.
    static std::shared_ptr<Image> load(const std::filesystem::path& file);
    // A picture shown at the given size whatever its natural size; always made (a missing or
    // unreadable file draws nothing).
    static std::shared_ptr<Image> make(const std::filesystem::path& file, double width, double height);

    const std::filesystem::path& file() const { return file_; }
    Size naturalSize() const { return natural_; }
    double width = 0;
    double height = 0;

    // A greyscale picture whose white parts let this picture show; centred on it and drawn at
    // the mask's natural size times maskScale.
    std::optional<std::filesystem::path> mask;
    double maskScaleX = 1;
    double maskScaleY = 1;

    Size contentSize() const override { return {width, height}; }

private:
    Image() : DisplayObject(Kind::Image) {}

    std::filesystem::path file_;
    Size natural_;
};

// The part of the object's box that no clipping ancestor cuts off, in content coordinates;
// nothing when they cut off all of it.
std::optional<Bounds> visibleBounds(const DisplayObject& object);
// True when the object is in the tree and not hidden, and no clipping ancestor cuts off any
// part of it: what a native input, which cannot be drawn in part, needs in order to be shown.
bool shownWhole(const DisplayObject& object);

// Natural size of a PNG or JPEG file from its header, or nothing.
std::optional<Size> pictureSize(const std::filesystem::path& file);

// Helpers that make an object and insert it into a parent in one step.
std::shared_ptr<Group> newGroup(Group& parent);
std::shared_ptr<Rect> newRect(Group& parent, double x, double y, double width, double height);
std::shared_ptr<Text> newText(Group& parent, std::string text, double x, double y, TextStyle style);
std::shared_ptr<Image> newImage(Group& parent, const std::filesystem::path& file, double width, double height);

}  // namespace engine

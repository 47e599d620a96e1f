#include "app_harness.h"

#include "store_seed.h"

#include "app/app.h"
#include "app/config.h"
#include "engine/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace testkit {

namespace {

engine::DeviceInfo deviceOf(const HarnessOptions& options) {
    engine::DeviceInfo device = fake::defaultDevice();
    device.pixelWidth = options.pixelWidth;
    device.pixelHeight = options.pixelHeight;
    device.statusBarHeight = options.statusBarHeight;
    device.systemName = options.systemName;
    device.simulator = options.simulator;
    return device;
}

// The characters of UTF-8 text, each as its bytes.
std::vector<std::string> characters(std::string_view text) {
    // A byte of the form 10xxxxxx continues the character before it; any other byte starts a new
    // one. For C3 A9, C3 opens an entry and A9 joins it. A combining mark is a code point of its
    // own and gets its own entry. A continuation byte at the very start has nothing to join, so it
    // also opens an entry.
    std::vector<std::string> out;
    for (char byte : text) {
        const bool continuation = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
        if (continuation && !out.empty())
            out.back() += byte;
        else
            out.emplace_back(1, byte);
    }
    return out;
}

template <class Items, class Describe>
std::string listed(const Items& items, Describe describe) {
    std::ostringstream out;
    out << "[";
    bool first = true;
    for (const auto& item : items) {
        out << (first ? "" : ", ") << '"' << describe(item) << '"';
        first = false;
    }
    out << "]";
    return out.str();
}

// Every shown object of one kind below the group, in painting order.
template <class T>
void collectShown(const engine::Group& group, engine::Kind kind, engine::Size content,
                  std::vector<std::shared_ptr<T>>& out) {
    // Groups are entered without a check of their own; isShown is asked about the objects inside
    // them. T must be the class that belongs to `kind`, because the cast below is unchecked.
    // Kind::Group would collect nothing, as the first branch takes all groups.
    for (const auto& child : group.children()) {
        if (child->kind() == engine::Kind::Group)
            collectShown(static_cast<const engine::Group&>(*child), kind, content, out);
        else if (child->kind() == kind && engine::isShown(*child, content))
            out.push_back(std::static_pointer_cast<T>(child));
    }
}

// There is no default case, so a compiler can warn when an effect is added without a name. The "?"
// covers a value outside the enumeration.
const char* effectName(engine::Effect effect) {
    switch (effect) {
        case engine::Effect::None: return "none";
        case engine::Effect::SlideLeft: return "slideLeft";
        case engine::Effect::SlideRight: return "slideRight";
        case engine::Effect::SlideUp: return "slideUp";
        case engine::Effect::SlideDown: return "slideDown";
        case engine::Effect::CrossFade: return "crossFade";
        case engine::Effect::Fade: return "fade";
    }
    return "?";
}

// How a tab bar of the home screen is recognised: its background picture, the left piece of its
// selected frame, and its number of tabs.
struct TabBarLook {
    std::string background;
    std::string frameLeft;
    int tabs;
};

}  // namespace

// GoogleTest finds this through the namespace of its argument, so it has to stay in the namespace
// of SceneChange. Failure messages then show the change in words and not as raw bytes.
void PrintTo(const SceneChange& change, std::ostream* out) {
    *out << "{" << change.scene << ", " << change.params.dump() << ", " << effectName(change.effect) << ", "
         << change.timeMs << " ms}";
}

// `options` is moved from in the first initialiser, so everything after it reads options_. Members
// are initialised in the order the class declares them, so options_ must be declared before
// platform_. Store and keychain are filled here so that the app finds them when it starts.
AppHarness::AppHarness(HarnessOptions options)
    : options_(std::move(options)), platform_(fake::TempFolders(options_.package), deviceOf(options_)) {
    if (!options_.store.empty())
        seedStore(platform_.pathFor("data.sqlite", engine::Folder::Documents), options_.store);
    platform_.keychain() = options_.keychain;
}

AppHarness::~AppHarness() = default;

// Can run once per harness. The order matters: the observer is in place before the app starts, so
// the scene changes of the start itself are recorded too. The observer keeps a pointer to this
// harness, which therefore must not move while the engine lives.
void AppHarness::launch() {
    if (engine_) throw std::logic_error("AppHarness: launched twice");
    engine_ = std::make_unique<engine::Engine>(platform_,
                                               orvani::config::contentArea(options_.pixelWidth, options_.pixelHeight));
    engine_->scenes().setChangeObserver([this](const std::string& name, const engine::SceneOptions& options) {
        sceneChanges_.push_back({name, options.params, options.effect, options.time});
    });
    app_ = orvani::launch(*engine_);
    platform_.settle();
}

engine::Engine& AppHarness::engine() const {
    if (!engine_) throw std::logic_error("AppHarness: launch() first");
    return *engine_;
}

// app_ is set only once orvani::launch has returned, so code running during the launch can use
// engine() but not this.
orvani::App& AppHarness::app() const {
    if (!app_) throw std::logic_error("AppHarness: launch() first");
    return *app_;
}

void AppHarness::advance(double ms) {
    if (!engine_) throw std::logic_error("AppHarness: launch() before the clock moves");
    platform_.advance(ms);
}

// The database answers through a callback that writes to a local variable, so the platform is
// settled before the value is returned. An empty result means that no PIN was read.
std::optional<std::string> AppHarness::storedPin() {
    std::optional<std::string> pin;
    app().db.GET_PIN([&pin](const std::optional<std::string>& read) { pin = read; });
    platform_.settle();
    return pin;
}

std::string AppHarness::scene() const { return engine().scenes().currentName(); }

const engine::Json& AppHarness::params() const { return engine().scenes().currentParams(); }

std::optional<SceneChange> AppHarness::lastSceneChange() const {
    if (sceneChanges_.empty()) return std::nullopt;
    return sceneChanges_.back();
}

// Works out the marked tab from the pictures on screen and not from the app's own state, so it
// checks what a user would see. Returns an index from zero, or -1 when the bar or its frame is not
// shown.
int AppHarness::markedTab(TabBarOf bar) const {
    const TabBarLook look = bar == TabBarOf::Bottom
                                ? TabBarLook{app().myapp.tabBarBackgroundFile, app().myapp.tabBarLeft, 2}
                                : TabBarLook{"assets/tabBarBg7_3.png", "assets/tabBar_tabSelectedLeft7_3.png", 3};
    // Matches by file name without the folder and takes the first match in painting order.
    const auto shown = [&](const std::string& picture) -> std::optional<engine::Bounds> {
        const auto images = shownImages(std::filesystem::path(picture).filename().string());
        if (images.empty()) return std::nullopt;
        return images.front()->contentBounds();
    };
    const auto background = shown(look.background);
    const auto frame = shown(look.frameLeft);
    if (!background || !frame) return -1;
    // The frame's left piece starts inside the slot of the tab it marks.
    const double slot = background->width() / look.tabs;
    // With a background 300 wide at x = 0 and three tabs, a slot is 100, and a frame starting at
    // 104 gives 1. The cast drops the fraction towards zero, so a frame starting slightly left of
    // the background still counts as tab 0.
    const int index = static_cast<int>((frame->xMin - background->xMin) / slot);
    return index >= 0 && index < look.tabs ? index : -1;
}

// Finding

std::vector<std::shared_ptr<engine::Text>> AppHarness::shownTexts(std::string_view text) const {
    return engine::findShownTexts(engine().stage(), text, engine().content());
}

// The failure does not stop the test, so a caller must check for null before using the result.
// When several texts match, the first is returned.
std::shared_ptr<engine::Text> AppHarness::shownText(std::string_view text) const {
    auto found = shownTexts(text);
    if (found.empty()) {
        ADD_FAILURE() << "no text \"" << text << "\" is shown; the shown texts are "
                      << listed(allShownTexts(), [](const std::string& t) { return t; });
        return nullptr;
    }
    return found.front();
}

bool AppHarness::shows(std::string_view text) const { return !shownTexts(text).empty(); }

std::vector<std::string> AppHarness::allShownTexts() const {
    std::vector<std::shared_ptr<engine::Text>> texts;
    collectShown(engine().stage(), engine::Kind::Text, engine().content(), texts);
    // Sorts into reading order, top to bottom and then left to right. The tops are compared
    // exactly: a text at y = 10 comes before one at y = 11, even if the second is further left.
    // Texts with the same corner stay in painting order.
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        const engine::Bounds ba = a->contentBounds(), bb = b->contentBounds();
        if (ba.yMin != bb.yMin) return ba.yMin < bb.yMin;
        return ba.xMin < bb.xMin;
    });
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(t->text());
    return out;
}

std::vector<std::shared_ptr<engine::Image>> AppHarness::shownImages(std::string_view fileName) const {
    std::vector<std::shared_ptr<engine::Image>> images;
    collectShown(engine().stage(), engine::Kind::Image, engine().content(), images);
    // Compares the last part of the path alone, so pictures of the same name from different
    // folders all stay, in painting order.
    std::erase_if(images, [&](const auto& image) { return image->file().filename() != fileName; });
    return images;
}

// Touches

void AppHarness::touch(engine::TouchPhase phase, int id, engine::Point at, engine::Point start) {
    engine::TouchEvent event;
    event.phase = phase;
    event.id = id;
    event.x = at.x;
    event.y = at.y;
    event.xStart = start.x;
    event.yStart = start.y;
    engine().touch(event);
}

// An object that is not shown is refused, so a test cannot pass by tapping what a user could not
// reach. The engine is given just a point, so it decides what the tap hits, which may be something
// lying on top.
void AppHarness::tap(const engine::DisplayObject& object) {
    if (!engine::isShown(object, engine().content())) {
        ADD_FAILURE() << "tap on an object that is not shown";
        return;
    }
    // The middle of what is in view: a scrolled list may cut off the rest.
    const engine::Bounds b = engine::visibleBounds(object).value_or(object.contentBounds());
    tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

void AppHarness::tapText(std::string_view text) {
    if (auto shown = shownText(text)) tap(*shown);
}

void AppHarness::tapAt(double x, double y) {
    // Both phases carry the same new id, which ties them together and keeps this tap apart from
    // earlier gestures.
    const int id = nextTouchId_++;
    touch(engine::TouchPhase::Began, id, {x, y}, {x, y});
    touch(engine::TouchPhase::Ended, id, {x, y}, {x, y});
    platform_.advanceFrame();
}

// A frame passes before each move, so the app sees the finger travel and not jump. From x = 0 to
// 100 in 4 steps the moves are at 25, 50, 75 and 100. The start point stays `from` throughout.
// With no steps there are no moves, and the touch ends at `to` directly.
void AppHarness::drag(engine::Point from, engine::Point to, int steps) {
    const int id = nextTouchId_++;
    touch(engine::TouchPhase::Began, id, from, from);
    for (int i = 1; i <= steps; ++i) {
        platform_.advanceFrame();
        const double f = static_cast<double>(i) / steps;
        touch(engine::TouchPhase::Moved, id, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, from);
    }
    touch(engine::TouchPhase::Ended, id, to, from);
    platform_.advanceFrame();
}

// Native fields

std::vector<std::shared_ptr<engine::TextField>> AppHarness::fields() const {
    return engine::shownTextFields(engine().stage(), engine().content());
}

std::shared_ptr<engine::TextField> AppHarness::field(std::string_view placeholder) const {
    const auto shown = fields();
    auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& f) { return f->placeholder == placeholder; });
    if (it != shown.end()) return *it;
    ADD_FAILURE() << "no field with the placeholder \"" << placeholder << "\" is shown; the shown fields have "
                  << listed(shown, [](const auto& f) { return f->placeholder; });
    return nullptr;
}

std::shared_ptr<engine::TextField> AppHarness::field(size_t indexFromZero) const {
    const auto shown = fields();
    if (indexFromZero < shown.size()) return shown[indexFromZero];
    ADD_FAILURE() << "no field " << indexFromZero << " is shown; " << shown.size() << " fields are";
    return nullptr;
}

// Applies a user's limits: a hidden or locked field records a failure, and the caller then leaves
// it untouched.
bool AppHarness::canTypeInto(const engine::TextField& field) const {
    if (!engine::isFieldShown(field, engine().content())) {
        ADD_FAILURE() << "typing into a field that is not shown (placeholder \"" << field.placeholder << "\")";
        return false;
    }
    if (!field.editable) {
        ADD_FAILURE() << "typing into a field that is not editable (placeholder \"" << field.placeholder << "\")";
        return false;
    }
    return true;
}

void AppHarness::focus(engine::TextField& field) {
    if (field.editing()) return;
    // As on a phone, the field that had the keyboard ends its editing first.
    for (const auto& other : fields())
        if (other.get() != &field && other->editing()) other->endEditingFromUser(false);
    field.beginEditingFromUser();
}

void AppHarness::type(engine::TextField& field, std::string_view text) {
    if (!canTypeInto(field)) return;
    focus(field);
    for (const std::string& character : characters(text)) field.setTextFromUser(field.text() + character);
}

void AppHarness::clear(engine::TextField& field) {
    if (!canTypeInto(field)) return;
    focus(field);
    field.setTextFromUser("");
}

// Does not check that the field is shown or editable, unlike type() and clear(). Like them, it
// does not advance a frame.
void AppHarness::submit(engine::TextField& field) { field.endEditingFromUser(true); }

// Keys and alerts

void AppHarness::pressBack() {
    if (!platform_.cancelNewestAlert() && !platform_.closeKeyboard()) {
        engine().key({"back", true});
        engine().key({"back", false});
    }
    platform_.advanceFrame();
}

void AppHarness::answerAlert(std::string_view buttonLabel) {
    platform_.answerAlert(buttonLabel);
    platform_.advanceFrame();
}

}  // namespace testkit

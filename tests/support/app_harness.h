// The app on the fake platform, booted through its real launch sequence, with the actions of an
// agent (taps, drags, typing, the back key, answering alerts) and lookups of what is on screen,
// so that a screen test reads like the flow it checks:
//
//     AppHarness h({.store = {{"username", "0812345678"}}});
//     h.launch();
//     h.advance(3300);
//     h.type(*h.field(1), "1234");
//     h.tapText(h.app().dict("loginlabel"));
//
// Every tap, drag, back key and alert answer ends with one frame, so that a scene change it asks
// for has begun. Typing fires the field's events and nothing else. A lookup that finds nothing
// fails the current test with a message listing what is shown.
//
// Every scene change is recorded as it begins, with its parameters and its transition:
//
//     EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.login", {}, engine::Effect::CrossFade, 200}));
//
// A scene that the app leads to but does not have yet is stood in for by an empty scene, so
// that the move to it is made and recorded.
#pragma once

#include "app/main.h"
#include "engine/engine.h"
#include "engine/text_field.h"
#include "platform/fake/fake_platform.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace orvani {
class App;
}

namespace testkit {

// One scene change as it began: the scene entered, its parameters and its transition. No
// parameters and an empty object compare equal, so that `{}` reads as "without parameters".
struct SceneChange {
    std::string scene;
    engine::Json params = engine::Json::object();
    engine::Effect effect = engine::Effect::None;
    double timeMs = 0;
    bool operator==(const SceneChange& other) const {
        const bool sameParams = params == other.params || (params.empty() && other.params.empty());
        return scene == other.scene && sameParams && effect == other.effect && timeMs == other.timeMs;
    }
};
void PrintTo(const SceneChange& change, std::ostream* out);

// The tab bars of the home screen: the bottom one of the two areas, and the three tabs of the
// recommendation area.
enum class TabBarOf { Bottom, Recommendation };

struct HarnessOptions {
    // The phone.
    int pixelWidth = 1080;
    int pixelHeight = 1920;
    double statusBarHeight = 20;
    std::string systemName = "Android";
    bool simulator = false;
    // Rows of the store's data table, written before launch (an old `password` row included).
    std::map<std::string, std::string> store;
    // The protected storage before launch.
    std::map<std::string, std::string> keychain;
    std::filesystem::path package = fake::checkoutFolder();
};

class AppHarness {
public:
    explicit AppHarness(HarnessOptions options = {});
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // Makes the engine for the phone's content area, runs the launch sequence and its first frame.
    void launch();

    engine::Engine& engine() const;
    fake::FakePlatform& platform() { return platform_; }
    orvani::App& app() const;
    void advance(double ms);
    // The PIN as the store reads it now (protected storage answers as an event: the clock settles).
    std::optional<std::string> storedPin();

    // The scene on screen (or being entered) and the parameters it was entered with.
    std::string scene() const;
    const engine::Json& params() const;
    // Every scene change since launch, oldest first; the splash's entry is the first.
    const std::vector<SceneChange>& sceneChanges() const { return sceneChanges_; }
    std::optional<SceneChange> lastSceneChange() const;
    // The tab that the bar marks selected, from 0; -1 when the bar is not shown or marks none.
    int markedTab(TabBarOf bar) const;

    // Shown texts whose whole text is `text`, topmost first.
    std::vector<std::shared_ptr<engine::Text>> shownTexts(std::string_view text) const;
    std::shared_ptr<engine::Text> shownText(std::string_view text) const;
    bool shows(std::string_view text) const;
    // Every shown text, top to bottom, then left to right.
    std::vector<std::string> allShownTexts() const;
    // Shown pictures whose file has that name (without its folder), in painting order.
    std::vector<std::shared_ptr<engine::Image>> shownImages(std::string_view fileName) const;

    // A finger down and up at the centre of the object's bounds.
    void tap(const engine::DisplayObject& object);
    void tapText(std::string_view text);
    void tapAt(double x, double y);
    // Down at `from`, `steps` moves one frame apart, up at `to`.
    void drag(engine::Point from, engine::Point to, int steps = 5);

    // Shown native fields in screen order.
    std::vector<std::shared_ptr<engine::TextField>> fields() const;
    std::shared_ptr<engine::TextField> field(std::string_view placeholder) const;
    std::shared_ptr<engine::TextField> field(size_t indexFromZero) const;
    // Focuses the field (unless it has the focus) and adds one character at a time, as the
    // keyboard does, so that a rule that cuts the text on every change sees each step.
    void type(engine::TextField& field, std::string_view text);
    void clear(engine::TextField& field);
    void submit(engine::TextField& field);

    // The phone's back key: with an alert open it chooses the alert's cancel button, and with
    // the keyboard open it closes the keyboard, as a phone does; otherwise the app's key handler
    // gets it, down then up.
    void pressBack();
    void answerAlert(std::string_view buttonLabel);

private:
    void touch(engine::TouchPhase phase, int id, engine::Point at, engine::Point start);
    bool canTypeInto(const engine::TextField& field) const;
    // The field takes the keyboard from the one that had it, as a tap on it would.
    void focus(engine::TextField& field);

    HarnessOptions options_;
    fake::FakePlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
    orvani::AppHandle app_;
    int nextTouchId_ = 1;
    std::vector<SceneChange> sceneChanges_;
};

}  // namespace testkit

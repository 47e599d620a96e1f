/*
 * Exercises changes of scene: when a request takes hold, which lifecycle calls follow, where an
 * effect places both views, and when a scene off screen is destroyed. Two scenes, "a" and "b",
 * append their lifecycle calls to one log in the fixture, so a single list shows the order across
 * both. A test requests a change with gotoScene and must then advance the clock: the first step
 * begins the change, later steps carry it through its time. Checks made between the steps see the
 * change pending, running or finished.
 */
#include "engine/scene.h"

#include "engine_fixture.h"

#include <string>
#include <vector>

using namespace engine;

namespace {

// A scene that writes down every lifecycle call it gets.
class Recorder : public Scene {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void create() override { log_.push_back(name_ + ".create"); }
    void show(Phase phase, const Json& params) override {
        log_.push_back(name_ + ".show." + (phase == Phase::Will ? "will" : "did"));
        // Only the will phase stores the parameters, so lastParams shows what the scene was given
        // before it came on screen.
        if (phase == Phase::Will) lastParams = params;
    }
    void hide(Phase phase) override { log_.push_back(name_ + ".hide." + (phase == Phase::Will ? "will" : "did")); }
    void destroy() override { log_.push_back(name_ + ".destroy"); }
    Json lastParams;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

struct SceneFixture : EngineFixture {
    std::vector<std::string> log;
    SceneFixture() {
        // Each factory copies the pointer name, which stays valid after the loop because it points
        // to a string literal. A factory can run more than once, as when a destroyed scene is
        // entered again.
        for (const char* name : {"a", "b"})
            engine.scenes().registerScene(name, [this, name] { return std::make_unique<Recorder>(name, log); });
    }
    SceneManager& scenes() { return engine.scenes(); }
    // find gives null for a scene that has been destroyed, and the result is dereferenced
    // unchecked, so call this only for a scene that exists.
    Group& view(const char* name) { return scenes().find(name)->view(); }
};

}  // namespace

TEST_F(SceneFixture, ChangeIsAppliedAtTheNextFrameInLifecycleOrder) {
    scenes().gotoScene("a");
    EXPECT_TRUE(log.empty()) << "a change waits for the next frame";
    advance(20);
    // The first change named no effect and finished within one frame. This one takes 200 ms, so it
    // is still running after the 20 ms step that begins it.
    scenes().gotoScene("b", {Effect::SlideLeft, 200, {{"page", "x"}}});
    advance(20);
    EXPECT_EQ(scenes().currentName(), "b");
    EXPECT_TRUE(scenes().busy());
    advance(200);
    EXPECT_FALSE(scenes().busy());
    // The calls of both scenes interleave: the old scene hears that it will leave before the new
    // one is created, and both "did" calls wait for the end of the slide. Scene "a" is hidden but
    // not destroyed, so no "a.destroy" appears.
    EXPECT_EQ(log, (std::vector<std::string>{"a.create", "a.show.will", "a.show.did", "a.hide.will", "b.create",
                                             "b.show.will", "a.hide.did", "b.show.did"}));
    EXPECT_EQ(static_cast<Recorder*>(scenes().find("b"))->lastParams["page"], "x");
    EXPECT_EQ(scenes().currentParams()["page"], "x");
    EXPECT_FALSE(view("a").visible);
}

TEST_F(SceneFixture, EachEffectPlacesBothScenesHalfwayAtHalfTime) {
    // Positions are offsets from the resting place 0, 0. At 150 of 300 ms a slide to the left has
    // the new scene at 160 and the old one at -160. CrossFade has both at alpha 0.5, while Fade
    // has both at 0, since the old scene is gone before the new one appears.
    struct Case { Effect effect; double inX, inY, inAlpha, outX, outY, outAlpha; };
    const double w = 320, h = 480;
    scenes().gotoScene("a");
    advance(10);
    for (const auto& c : {Case{Effect::SlideLeft, w / 2, 0, 1, -w / 2, 0, 1},
                          Case{Effect::SlideRight, -w / 2, 0, 1, w / 2, 0, 1},
                          Case{Effect::SlideUp, 0, h / 2, 1, 0, -h / 2, 1},
                          Case{Effect::SlideDown, 0, -h / 2, 1, 0, h / 2, 1},
                          Case{Effect::CrossFade, 0, 0, 0.5, 0, 0, 0.5},
                          Case{Effect::Fade, 0, 0, 0, 0, 0, 0}}) {
        // The scenes swap roles in each round, so a round also shows that the effect before it
        // left both views fit to be used again.
        const std::string from = scenes().currentName();
        const std::string to = from == "a" ? "b" : "a";
        scenes().gotoScene(to, {c.effect, 300});
        advance(10);   // the change begins with this frame
        advance(150);  // half of its time
        Group& in = view(to.c_str());
        Group& out = view(from.c_str());
        const std::string effect = std::to_string(static_cast<int>(c.effect));
        EXPECT_NEAR(in.x, c.inX, 1e-9) << effect;
        EXPECT_NEAR(in.y, c.inY, 1e-9) << effect;
        EXPECT_NEAR(in.alpha, c.inAlpha, 1e-9) << effect;
        EXPECT_NEAR(out.x, c.outX, 1e-9) << effect;
        EXPECT_NEAR(out.y, c.outY, 1e-9) << effect;
        EXPECT_NEAR(out.alpha, c.outAlpha, 1e-9) << effect;
        EXPECT_TRUE(scenes().busy()) << effect;
        advance(150);
        EXPECT_FALSE(scenes().busy()) << effect;
        EXPECT_EQ(in.x, 0) << effect;
        EXPECT_EQ(in.alpha, 1) << effect;
        EXPECT_FALSE(out.visible) << effect;
    }
}

TEST_F(SceneFixture, TouchesAreIgnoredWhileATransitionRuns) {
    scenes().gotoScene("a");
    advance(20);
    int touches = 0;
    // The rectangle is placed by its centre and covers the whole 320 by 480 screen, so a tap that
    // got through would be counted.
    auto rect = newRect(view("a"), 160, 240, 320, 480);
    rect->addTouchListener([&](const TouchEvent&) { return ++touches, true; });
    scenes().gotoScene("b", {Effect::CrossFade, 200});
    tapAt(160, 240);  // still pending: the change has been asked for
    advance(20);
    tapAt(160, 240);  // running
    EXPECT_EQ(touches, 0);
}

TEST_F(SceneFixture, RemoveHiddenDiscardsScenesOffScreenAndThoseLeavingOnceTheyAreGone) {
    scenes().gotoScene("a");
    advance(20);
    scenes().gotoScene("b", {Effect::CrossFade, 200});
    scenes().removeHidden();  // asked while "a" is still leaving
    advance(20);
    EXPECT_NE(scenes().find("a"), nullptr);
    advance(200);
    EXPECT_EQ(scenes().find("a"), nullptr);
    // The destruction is the last entry, so it comes after the calls that end the transition.
    EXPECT_EQ(log.back(), "a.destroy");
    // Entering it again creates it afresh.
    scenes().gotoScene("a");
    advance(20);
    // One creation is from the start of the test, the other from the factory running again after
    // the scene was destroyed.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.create"), 2);
}

TEST_F(SceneFixture, GoingToAnUnknownSceneChangesNothing) {
    scenes().gotoScene("a");
    advance(20);
    scenes().gotoScene("nowhere");
    advance(20);
    EXPECT_EQ(scenes().currentName(), "a");
    // The failed request leaves a trace: the unknown name turns up in the platform's log.
    EXPECT_TRUE(platform.logged("nowhere"));
}

TEST_F(SceneFixture, TheObserverHearsOfEachChangeThatBeginsWithItsOptions) {
    std::vector<std::pair<std::string, SceneOptions>> seen;
    scenes().setChangeObserver([&](const std::string& name, const SceneOptions& options) {
        seen.emplace_back(name, options);
    });
    scenes().gotoScene("a");
    advance(20);
    scenes().gotoScene("a", {Effect::SlideLeft, 200});  // already on screen: no change
    advance(20);
    // The unknown name is requested in the same frame as "b", so this also shows that a failed
    // request does not block the one after it.
    scenes().gotoScene("nowhere");
    scenes().gotoScene("b", {Effect::SlideDown, 400, {{"page", "x"}}});
    advance(20);
    // Of four requests only two began a change: the one for the scene already shown and the one
    // for the unknown name go unreported.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "a");
    EXPECT_EQ(seen[1].first, "b");
    EXPECT_EQ(seen[1].second.effect, Effect::SlideDown);
    EXPECT_EQ(seen[1].second.time, 400);
    EXPECT_EQ(seen[1].second.params, (Json{{"page", "x"}}));
}

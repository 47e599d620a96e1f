#include "engine/touch.h"
#include "engine/widgets/button.h"

#include "engine_fixture.h"

using namespace engine;
using enum TouchPhase;

namespace {

struct TouchFixture : EngineFixture {
    std::vector<std::string> got;
    // The consume flag is what the listener returns: true claims the touch, false lets it pass to
    // what lies beneath.
    std::shared_ptr<Rect> rect(Group& parent, const std::string& name, double x, double y, bool consume) {
        auto r = newRect(parent, x, y, 100, 100);
        r->addTouchListener([this, name, consume](const TouchEvent& e) {
            got.push_back(name + "." + phaseName(e.phase));
            return consume;
        });
        return r;
    }
};

}  // namespace

TEST_F(TouchFixture, TopmostConsumerGetsTheTouchAndKeepsItWhereverTheFingerGoes) {
    rect(engine.stage(), "below", 100, 100, true);
    rect(engine.stage(), "above", 120, 100, true);
    // "above" spans x 70 to 170 and "below" 50 to 150, so 110 is over both and the stacking order
    // decides.
    touch(Began, 110, 100);
    touch(Moved, 300, 400);  // far outside both
    touch(Ended, 300, 400);
    EXPECT_EQ(got, (std::vector<std::string>{"above.began", "above.moved", "above.ended"}));
}

TEST_F(TouchFixture, ATouchPassesOnUntilConsumedAndSkipsHiddenObjects) {
    auto bottom = rect(engine.stage(), "bottom", 100, 100, true);
    auto group = newGroup(engine.stage());
    rect(*group, "passes", 100, 100, false);
    // This one and "clear" would consume the touch, so if either were hit, "bottom" would hear
    // nothing.
    auto hidden = rect(engine.stage(), "hidden", 100, 100, true);
    hidden->visible = false;
    auto clear = rect(engine.stage(), "clear", 100, 100, true);
    clear->alpha = 0;
    auto invisibleButTouchable = rect(engine.stage(), "touchable", 100, 100, false);
    invisibleButTouchable->alpha = 0;
    // An alpha of 0 takes "clear" out of hit testing; this flag keeps an equally transparent
    // object touchable.
    invisibleButTouchable->hitTestable = true;
    group->addTouchListener([this](const TouchEvent&) { return got.push_back("group"), false; });

    touch(Began, 100, 100);
    EXPECT_EQ(got, (std::vector<std::string>{"touchable.began", "passes.began", "group", "bottom.began"}));
}

TEST_F(TouchFixture, AHandlerMayRemoveItsOwnObjectAndAThrowingHandlerIsLoggedAndTheLoopGoesOn) {
    std::vector<std::string> errors;
    engine.setUnhandledErrorHandler([&](const std::string& m) { errors.push_back(m); });
    auto self = newRect(engine.stage(), 50, 50, 100, 100);
    self->addTouchListener([&self](const TouchEvent& e) {
        // The test's shared_ptr keeps the object alive while its own listener is still running.
        if (e.phase == Ended) self->removeSelf();
        return true;
    });
    auto thrower = newRect(engine.stage(), 250, 250, 100, 100);
    thrower->addTouchListener([](const TouchEvent&) -> bool { throw std::runtime_error("bad touch"); });

    tapAt(50, 50);
    EXPECT_TRUE(self->removed());
    tapAt(250, 250);
    // One tap gives two errors: "began" and "ended" both reach the thrower, so throwing on the
    // first does not hold back the second.
    EXPECT_EQ(errors, (std::vector<std::string>{"bad touch", "bad touch"}));
    int later = 0;
    engine.timers().after(10, [&] { ++later; });
    advance(10);
    EXPECT_EQ(later, 1);
}

TEST_F(TouchFixture, ButtonActsOnReleaseInsideAndNotAfterTheFingerLeft) {
    int released = 0;
    auto button = newButton(engine, engine.stage(), 160, 100,
                            {.label = "OK", .width = 100, .height = 40,
                             .fill = Color::white(), .fillPressed = Color::black(), .onRelease = [&] { ++released; }});
    // The cast is unchecked and relies on the button's first child being its face rectangle.
    auto face = std::static_pointer_cast<Rect>(button->children().front());

    touch(Began, 160, 100);
    EXPECT_EQ(face->fill, Color::black()) << "looks pressed while held";
    // Not the point of the press, but still inside the button's x 110 to 210 and y 80 to 120.
    touch(Ended, 170, 105);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(face->fill, Color::white());

    touch(Began, 160, 100);
    touch(Moved, 160, 300);
    EXPECT_EQ(face->fill, Color::white()) << "the finger left the button";
    touch(Ended, 160, 300);
    EXPECT_EQ(released, 1);
}

TEST_F(TouchFixture, AButtonHalfOutOfItsWindowActsOnlyOnAReleaseOverItsShownHalf) {
    // The window shows the button's upper half (y 80 to 100) only.
    auto window = newGroup(engine.stage());
    window->clip = Bounds{0, 0, 320, 100};
    int released = 0;
    newButton(engine, *window, 160, 100,
              {.label = "OK", .width = 100, .height = 40, .onRelease = [&] { ++released; }});

    touch(Began, 160, 90);
    // 110 is within the button's own y range of 80 to 120 but past the clip edge at 100, so a
    // release is judged by what is shown and not by the button's bounds alone.
    touch(Ended, 160, 110);
    EXPECT_EQ(released, 0) << "released over the hidden half, below the window";
    touch(Began, 160, 90);
    touch(Ended, 170, 95);
    EXPECT_EQ(released, 1);
}

// Only the first finger acts: a second finger put down while the first is down gets nowhere
// with its press, its moves or its release, whichever finger is lifted first; a finger put down
// after every finger has been lifted acts again.
TEST_F(TouchFixture, OnlyTheFirstFingerActsUntilItIsLifted) {
    struct Step { TouchPhase phase; int finger; };
    struct Case { const char* name; std::vector<Step> steps; std::vector<std::string> got; };
    for (const auto& c : std::vector<Case>{
             {"the second lifted first",
              {{Began, 1}, {Began, 2}, {Moved, 2}, {Ended, 2}, {Moved, 1}, {Ended, 1}},
              {"first.began", "first.moved", "first.ended"}},
             {"the first lifted first",
              {{Began, 1}, {Began, 2}, {Ended, 1}, {Moved, 2}, {Ended, 2}},
              {"first.began", "first.ended"}},
             {"the second cancelled",
              {{Began, 1}, {Began, 2}, {Cancelled, 2}, {Ended, 1}},
              {"first.began", "first.ended"}},
             {"a third while the second is still down",
              {{Began, 1}, {Began, 2}, {Ended, 1}, {Began, 3}, {Ended, 3}, {Ended, 2}},
              {"first.began", "first.ended", "second.began", "second.ended"}},
             {"one after the other",
              {{Began, 1}, {Ended, 1}, {Began, 2}, {Ended, 2}},
              {"first.began", "first.ended", "second.began", "second.ended"}}}) {
        got.clear();
        auto first = rect(engine.stage(), "first", 60, 60, true);
        auto second = rect(engine.stage(), "second", 250, 250, true);
        for (const Step& step : c.steps) {
            // Finger 1 starts on the first box; every other finger on the second.
            const double at = step.finger == 1 ? 60 : 250;
            touch(step.phase, at, at, step.finger);
        }
        EXPECT_EQ(got, c.got) << c.name;
        first->removeSelf();
        second->removeSelf();
    }
}

#include "engine/timers.h"
#include "engine/tweens.h"
#include "engine/widgets/toast.h"

#include "engine_fixture.h"

using namespace engine;

using TimerFixture = EngineFixture;

TEST_F(TimerFixture, FiresExactlyWhenDueAndOnlyOnce) {
    int fired = 0;
    engine.timers().after(2000, [&] { ++fired; });
    advance(1999);
    EXPECT_EQ(fired, 0);
    advance(1);
    EXPECT_EQ(fired, 1);
    advance(5000);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerFixture, TimerTweenAndCallbackOfARemovedObjectDoNothing) {
    auto screen = newGroup(engine.stage());
    auto label = newText(*screen, "x", 0, 0, {});
    int fired = 0;
    bool completed = false;
    engine.timers().after(100, screen, [&] { ++fired; });
    engine.timers().every(10, 0, label, [&] { ++fired; });
    engine.tweens().to(label, {.time = 200, .x = 100, .onComplete = [&] { completed = true; }});
    // A reply that captured a weak handle, arriving late.
    auto lateReply = [handle = weak(label), &fired] {
        if (auto l = handle.lock()) ++fired;
    };
    advance(50);
    const int firedBefore = fired;
    const double xBefore = label->x;
    // Takes the child label along, so this one call must silence the timers of both and the tween.
    // The test still owns label, so lock() in lateReply has to fail because of the removal, not
    // because the object was destroyed.
    screen->removeSelf();
    advance(500);
    lateReply();
    EXPECT_EQ(fired, firedBefore);
    EXPECT_EQ(label->x, xBefore);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(engine.tweens().empty());
}

// A toast fades on its own above a screen that stands still; a sliding screen moves.
TEST_F(TimerFixture, ATweenInTheOverlayLeavesTheScreenStill) {
    auto screen = newGroup(engine.stage());
    auto label = newText(*screen, "x", 0, 0, {});
    showToast(engine, "บันทึกข้อมูลร้านค้าแล้ว");
    EXPECT_FALSE(engine.tweens().empty());
    EXPECT_FALSE(engine.tweens().movesOutside(engine.overlay())) << "the toast, still in its delay";
    engine.tweens().to(label, {.time = 200, .delay = 100, .x = 100});
    EXPECT_TRUE(engine.tweens().movesOutside(engine.overlay())) << "a tween still in its delay";
    advance(300);
    EXPECT_FALSE(engine.tweens().movesOutside(engine.overlay())) << "the label's tween ended";
    EXPECT_FALSE(engine.tweens().empty()) << "the toast still shows";
}

TEST_F(TimerFixture, ACallbackMayCancelOtherTimersAndStartNewOnes) {
    std::vector<std::string> order;
    // Declared ahead of the first timer, whose callback captures it by reference and reads the id
    // assigned further down.
    TimerId second = 0;
    engine.timers().after(100, [&] {
        order.push_back("first");
        engine.timers().cancel(second);
        // Even with a delay of 0 this waits for the next advance: at 100 the order holds "first"
        // alone.
        engine.timers().after(0, [&] { order.push_back("started by first"); });
    });
    second = engine.timers().after(100, [&] { order.push_back("second"); });
    advance(100);
    EXPECT_EQ(order, std::vector<std::string>{"first"});
    advance(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "started by first"}));
}

TEST_F(TimerFixture, ARepeatingTimerCountsDownAndAThrowingCallbackLeavesTheOthersRunning) {
    std::string error;
    engine.setUnhandledErrorHandler([&](const std::string& message) { error = message; });
    int ticks = 0;
    auto owner = newGroup(engine.stage());
    engine.timers().every(100, 3, owner, [&] { ++ticks; });
    // Falls between the ticks at 100 and 200, so reaching 3 ticks shows that the throw did not
    // stop the repeating timer.
    engine.timers().after(150, [] { throw std::runtime_error("boom"); });
    advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(error, "boom");
}

TEST_F(TimerFixture, TweenMovesLinearlyFromItsValuesWhenItBegins) {
    auto rect = newRect(engine.stage(), 10, 0, 1, 1);
    bool completed = false;
    engine.tweens().to(rect, {.time = 200, .delay = 100, .x = 110, .alpha = 0, .onComplete = [&] { completed = true; }});
    rect->x = 20;  // moved before the delay ends: the tween starts from here
    advance(50);
    // Waiting out its delay, it moves nothing yet.
    EXPECT_FALSE(engine.tweens().moving());
    EXPECT_FALSE(engine.tweens().empty());
    advance(50);
    EXPECT_DOUBLE_EQ(rect->x, 20);
    EXPECT_TRUE(engine.tweens().moving());
    advance(100);
    EXPECT_DOUBLE_EQ(rect->x, 65);
    EXPECT_DOUBLE_EQ(rect->alpha, 0.5);
    EXPECT_FALSE(completed);
    advance(100);
    EXPECT_DOUBLE_EQ(rect->x, 110);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(engine.tweens().moving());
}

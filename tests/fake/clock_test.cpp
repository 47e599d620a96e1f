/*
 * Pins down how the fake platform delivers timers and scripted replies. advance() moves time
 * forward and runs what falls due on the way, in time order, with the clock reading the due moment
 * inside the callback; settle() delivers what is due already without moving time. Starting a
 * request or a download runs no callback by itself.
 */
#include "platform_fixture.h"

using fake::ScriptedReply;
using FakeClock = PlatformFixture;

TEST_F(FakeClock, ATimerFiresAtItsExactDueTimeAndNotAMomentBefore) {
    std::vector<double> fired;
    // The later timer is registered first, so firing at 1005 before 2000 follows due time and not
    // registration order.
    for (double due : {2000.0, 1005.0}) engine.timers().after(due, [&] { fired.push_back(engine.now()); });
    struct Step { double until; std::vector<double> fired; };
    for (const auto& step : {Step{1004, {}}, Step{1005, {1005}}, Step{1999, {1005}}, Step{2000, {1005, 2000}}}) {
        // The steps share one clock, so the amounts advanced are 1004, 1, 994 and 1.
        platform.advance(step.until - platform.now());
        EXPECT_EQ(platform.now(), step.until);
        EXPECT_EQ(fired, step.fired) << "at " << step.until;
    }
}

TEST_F(FakeClock, RepliesAndTimersArriveInTimeOrderAndRepliesFirstAtTheSameMoment) {
    engine.timers().after(100, [&] { note("timer"); });
    platform.reply("late", ScriptedReply::json({}, 150));
    // Due at 100 like the timer, which was set first, yet this reply is noted ahead of it.
    platform.reply("same", ScriptedReply::json({}, 100));
    platform.reply("early", ScriptedReply::json({}, 40));
    post("https://host/late", "late");
    post("https://host/same", "same");
    post("https://host/early", "early");

    platform.advance(120);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{"early", 40}, {"same", 100}, {"timer", 100}}));
    platform.advance(30);
    EXPECT_EQ(arrivals.back(), (Arrival{"late", 150}));
}

TEST_F(FakeClock, WorkStartedByAnArrivalArrivesInTheSameAdvanceWhenItFallsDue) {
    platform.replyAlways("op", ScriptedReply::json({}, 30));
    platform.request(to("https://host/op"), {}, [&](const engine::HttpResponse&) {
        note("first");
        // Posted at 30 with a reply delay of 30, so it arrives at 60, still within the 100 being
        // advanced.
        post("https://host/op", "second");
    });
    platform.advance(100);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{"first", 30}, {"second", 60}}));
}

TEST_F(FakeClock, NothingArrivesFromInsideTheCallThatStartedIt) {
    platform.reply("op", ScriptedReply::json({{"ok", true}}));
    post("https://host/op");
    post("https://host/unscripted", "unscripted");
    bool downloaded = false;
    platform.download("not a web address", "x.png", [&](const engine::DownloadEvent&) { downloaded = true; });
    EXPECT_TRUE(arrivals.empty());
    EXPECT_FALSE(downloaded);
    platform.settle();
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{"reply", 0}, {"unscripted", 0}}));
    EXPECT_EQ(last.error, "no scripted reply for https://host/unscripted");
    EXPECT_TRUE(downloaded);
}

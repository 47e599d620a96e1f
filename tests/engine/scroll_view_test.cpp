#include "engine/widgets/scroll_view.h"

#include "engine/query.h"

#include "engine_fixture.h"

#include <string>
#include <vector>

using namespace engine;
using enum TouchPhase;

namespace {

// A form 1400 high in a view 400 high, 40 points down the screen: it scrolls up to 1000. A
// chooser box with its own listener spans 80 to 120 of the content, a label sits at 700.
struct ScrollFixture : EngineFixture {
    static constexpr double kTop = 40;
    static constexpr double kHeight = 400;
    std::vector<std::string> phases;  // what onTouch heard
    std::vector<std::string> heardByBox;  // what the chooser box heard
    ScrollView view;

    ScrollFixture() {
        view = newScrollView(engine, engine.stage(),
                             {.top = kTop, .height = kHeight, .background = Color::white(),
                              .onTouch = [this](TouchPhase phase) { phases.push_back(phaseName(phase)); }});
        auto page = box(*view.content(), 0, 0, 320, 1400);
        page->fill = Color::rgb255(240, 240, 240);
        auto chooser = newRect(*view.content(), 160, 100, 200, 40);
        chooser->addTouchListener([this](const TouchEvent& e) { return heardByBox.push_back(phaseName(e.phase)), true; });
        newText(*view.content(), "far down", 160, 700, {});
    }
    // newRect places a rectangle by its centre. Moving the anchor to 0, 0 makes x and y name the
    // top left corner instead.
    static std::shared_ptr<Rect> box(Group& parent, double x, double y, double w, double h) {
        auto r = newRect(parent, x, y, w, h);
        r->anchorX = r->anchorY = 0;
        return r;
    }
    // Where the content's y is on the screen now.
    double screenY(double contentY) const { return kTop + contentY - view.contentOffset(); }
    // The distance is covered in two equal moves. Tests rely on this to see in which of the two
    // the view takes the touch over.
    void drag(double fromY, double dy, int id = 0) {
        touch(Began, 160, fromY, id);
        touch(Moved, 160, fromY + dy / 2, id);
        touch(Moved, 160, fromY + dy, id);
        touch(Ended, 160, fromY + dy, id);
    }
};

}  // namespace

TEST_F(ScrollFixture, DraggingFollowsTheFingerAndStopsAtBothEnds) {
    struct Step { double dy, offset; };
    // Each step starts from the offset the one before it left: 350 - 500 stops at 0, and 900 + 300
    // stops at 1000. The 200 points of overshoot are not kept, so dragging back by 120 gives 880.
    for (auto [dy, offset] : {Step{-100, 100}, Step{-250, 350}, Step{500, 0}, Step{-900, 900}, Step{-300, 1000},
                              Step{120, 880}}) {
        const double before = view.contentOffset();
        touch(Began, 160, 300);
        // One move carries the whole distance and the offset must match it in full, so no points
        // are lost to the threshold that tells a drag from a tap.
        touch(Moved, 160, 300 + dy);
        EXPECT_DOUBLE_EQ(view.contentOffset(), offset) << "while dragging by " << dy << " from " << before;
        EXPECT_DOUBLE_EQ(view.content()->y, -offset) << dy;
        touch(Ended, 160, 300 + dy);
        EXPECT_DOUBLE_EQ(view.contentOffset(), offset) << "after dragging by " << dy << " from " << before;
    }
}

TEST_F(ScrollFixture, ScrollToYIsInstantOrEasedAndAlwaysClamped) {
    struct Case { double to, time, end; };
    // The cases run on from each other, so the eased ones cover 0 to 600, 600 to 1000 and 1000 to
    // 0.
    for (auto [to, time, end] : {Case{300, 0, 300}, Case{1e6, 0, 1000}, Case{-5, 0, 0}, Case{600, 400, 600},
                                 Case{2000, 400, 1000}, Case{-100, 400, 0}}) {
        const double from = view.contentOffset();
        view.scrollToY(to, time);
        if (time > 0) {
            advance(time / 2);
            const double half = view.contentOffset();
            EXPECT_GT(std::abs(half - from), std::abs(end - from) / 2) << to << ": it eases out, fast at first";
            // This holds only if the target is clamped before the easing starts. Going from 600
            // towards a raw 2000 would be past 1300 at half time, and the offset would already
            // stand at 1000.
            EXPECT_LT(std::abs(half - from), std::abs(end - from)) << to;
            advance(time / 2);
        }
        EXPECT_DOUBLE_EQ(view.contentOffset(), end) << to;
        // A finished scroll must leave no timer behind, or the engine would go on drawing frames
        // for nothing.
        EXPECT_FALSE(engine.nextFrameDue()) << to;
    }
    // A set content height replaces what the children cover.
    view.setContentHeight(600);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 0) << "already at the top";
    view.scrollToY(1000);
    // A content of 600 in a view of 400 leaves 200 to scroll. At 500 only 100 is left, and the
    // offset follows without another scroll call.
    EXPECT_DOUBLE_EQ(view.contentOffset(), 200);
    view.setContentHeight(500);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 100) << "a shorter content pulls the offset back";
}

TEST_F(ScrollFixture, ATapGoesToTheChildAndADragIsHandedOverToTheViewWithCancelled) {
    struct Case {
        const char* what;
        double dy;
        std::vector<std::string> box;
        double offset;
    };
    // The first move covers half of the distance. At 60 points it is already 30, so the child
    // hears "cancelled" at once. At 16 points the first move of 8 still goes to the child and the
    // second takes the touch away. At 9 points neither move is enough. The 16 point drag pulls
    // downwards at the top, so the touch changes hands although nothing scrolls.
    for (const auto& c : {Case{"a still tap", 0, {"began", "moved", "moved", "ended"}, 0},
                          Case{"a release that moved 9 points", -9, {"began", "moved", "moved", "ended"}, 0},
                          Case{"a drag of 60 points", -60, {"began", "cancelled"}, 60},
                          Case{"a drag of 16 points", 16, {"began", "moved", "cancelled"}, 0}}) {
        view.scrollToY(0);
        heardByBox.clear();
        phases.clear();
        drag(screenY(100), c.dy);
        EXPECT_EQ(heardByBox, c.box) << c.what;
        EXPECT_DOUBLE_EQ(view.contentOffset(), c.offset) << c.what;
        // onTouch hears the touch through to its end whether the child keeps it or loses it.
        EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "moved", "ended"})) << c.what;
    }
}

TEST_F(ScrollFixture, ATouchOnTheBackgroundIsTheViewsAndOnTouchHearsEveryPhase) {
    // The page drawn at this point has no touch listener, so no child stands between the touch and
    // the view.
    drag(screenY(400), -50);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 50);
    EXPECT_TRUE(heardByBox.empty());
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
}

TEST_F(ScrollFixture, AQuickReleaseGlidesAndSlowsDownToRestAndATouchStopsItWithoutATapForTheChild) {
    // The clock moves 16 ms before each move, which gives the finger a speed, and not between the
    // last move and the release, so the finger is still fast when it lifts.
    const auto flick = [&](double fromY, double dy) {
        touch(Began, 160, fromY);
        advance(16);
        touch(Moved, 160, fromY + dy / 2);
        advance(16);
        touch(Moved, 160, fromY + dy);
        touch(Ended, 160, fromY + dy);
    };
    flick(400, -100);
    const double released = view.contentOffset();
    EXPECT_DOUBLE_EQ(released, 100);
    std::vector<double> steps;
    double last = released;
    for (int frame = 0; frame < 60; ++frame) {
        advance(1000.0 / 60);
        steps.push_back(view.contentOffset() - last);
        last = view.contentOffset();
    }
    EXPECT_GT(last, released + 100) << "it glides on";
    // Each frame may move the content no further than the one before. The small tolerance absorbs
    // rounding.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1] + 1e-9) << "slowing down, frame " << i;
    EXPECT_DOUBLE_EQ(steps.back(), 0) << "and at rest within a second";
    EXPECT_FALSE(engine.nextFrameDue());

    // A touch on a child during a glide stops the glide; the child hears only "cancelled".
    std::vector<std::string> heard;
    // Added last, this box lies above the earlier children and covers the whole content, so
    // touches inside the view reach it first.
    box(*view.content(), 0, 0, 320, 1400)->addTouchListener([&](const TouchEvent& e) {
        return heard.push_back(phaseName(e.phase)), true;
    });
    view.scrollToY(0);
    flick(400, -100);
    advance(50);
    const double stopped = view.contentOffset();
    // The flick itself went through the box, so what it heard until now is dropped.
    heard.clear();
    tapAt(160, 300);
    advance(500);
    EXPECT_DOUBLE_EQ(view.contentOffset(), stopped);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "cancelled"}));

    // A flick towards the end stops there.
    view.scrollToY(900);
    // The drag alone takes the offset from 900 to 1000, so nothing that follows the release may
    // carry it further.
    flick(400, -100);
    advance(1000);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 1000);
}

TEST_F(ScrollFixture, TheWheelScrollsWithinTheSameBoundsAndEasesOutLikeAGlide) {
    struct Case { double dy, offset; };
    // Turns add to the offset they find: 0 + 120, then 120 - 50 = 70, then 70 - 500 stops at 0.
    for (auto [dy, offset] : {Case{120, 120}, Case{-50, 70}, Case{-500, 0}, Case{5000, 1000}}) {
        engine.wheel({.x = 160, .y = 200, .dy = dy});
        advance(20);
        const double early = view.contentOffset();
        advance(1000);
        EXPECT_DOUBLE_EQ(view.contentOffset(), offset) << dy;
        EXPECT_NE(early, offset) << dy << ": it takes a few frames";
        EXPECT_FALSE(engine.nextFrameDue()) << dy;
    }
    // Quick turns add up, and a turn outside the view is not the view's.
    view.scrollToY(0);
    // All three turns arrive before a frame runs. If each one started from the offset shown at
    // that moment, the result would be 40 and not 120.
    for (int notch = 0; notch < 3; ++notch) engine.wheel({.x = 160, .y = 200, .dy = 40});
    advance(1000);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 120);
    // The view ends at 440 on the screen and this turn is at 450. The result is false when nothing
    // takes the turn.
    EXPECT_FALSE(engine.wheel({.x = 160, .y = kTop + kHeight + 10, .dy = 40}));
}

TEST_F(ScrollFixture, PageKeysMoveByTheShownPartLessALineAndStopAtTheEnds) {
    // The view spans 40 to 440 of a screen 480 high: all 400 points show.
    struct Case { double pages, offset; };
    for (auto [pages, offset] : {Case{1, 360}, Case{1, 720}, Case{1, 1000}, Case{-1, 640}, Case{-1, 280}, Case{-1, 0}}) {
        engine.wheel({.x = 160, .y = 200, .pages = pages});
        advance(1000);
        EXPECT_DOUBLE_EQ(view.contentOffset(), offset) << pages;
    }
    // Slid half off the screen, only what shows counts as a page.
    view.scrollToY(0);
    view.group()->y = kTop - 200;
    engine.wheel({.x = 160, .y = 100, .pages = 1});
    advance(1000);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 240 - 40) << "the 240 points that show, less a line";
}

TEST_F(ScrollFixture, AChildRemovedMidDragLeavesTheDragToTheViewAndTheViewRemovedMidTouchIsHarmless) {
    auto chooser = newRect(*view.content(), 160, 300, 200, 40);
    std::vector<std::string> heard;
    chooser->addTouchListener([&](const TouchEvent& e) {
        heard.push_back(phaseName(e.phase));
        // The local pointer keeps the rectangle alive after its removal, so its silence from here
        // on is because it left the tree and not because it was freed.
        if (e.phase == Began) chooser->removeSelf();
        return true;
    });
    const double y = screenY(300);
    touch(Began, 160, y);
    touch(Moved, 160, y - 40);
    touch(Moved, 160, y - 80);
    touch(Ended, 160, y - 80);
    EXPECT_EQ(heard, (std::vector<std::string>{"began"})) << "nothing more for a removed child";
    EXPECT_DOUBLE_EQ(view.contentOffset(), 80) << "the drag still scrolls the view";

    // A tap whose release removes the whole view (a screen that leaves on a chooser), and a
    // drag during which the view goes away.
    auto leaver = newRect(*view.content(), 160, 100 + 80, 200, 40);
    auto group = view.group();
    leaver->addTouchListener([&](const TouchEvent& e) {
        if (e.phase == Ended) group->removeSelf();
        return true;
    });
    tapAt(160, screenY(180));
    EXPECT_FALSE(view.group());
    EXPECT_FALSE(view.content());
    EXPECT_DOUBLE_EQ(view.contentOffset(), 0) << "the handle does nothing once the view is gone";
    // The time matters: a timed scroll would normally start a timer, and here none may start.
    view.scrollToY(300, 200);
    EXPECT_FALSE(engine.nextFrameDue());

    auto second = newScrollView(engine, engine.stage(), {.height = kHeight, .onTouch = [&](TouchPhase) {}});
    box(*second.content(), 0, 0, 320, 2000);
    // The first move of 100 points has already made this touch a drag when the view is removed.
    // The later phases with the same id then arrive for a view that no longer exists.
    touch(Began, 160, 300, 7);
    touch(Moved, 160, 200, 7);
    second.group()->removeSelf();
    touch(Moved, 160, 100, 7);
    touch(Ended, 160, 100, 7);
    advance(1000);
    EXPECT_FALSE(engine.nextFrameDue());
}

TEST_F(ScrollFixture, RemovingTheViewDuringItsGlideStopsItAndFreesItsStateEvenWhenItsCallbacksHoldTheHandle) {
    auto sentinel = std::make_shared<int>(0);
    // The handle is created empty so that the callback can capture it before the view exists. The
    // callback belongs to the view and holds the handle, so a handle that owned the view's state
    // would keep both alive for ever.
    auto self = std::make_shared<ScrollView>();
    *self = newScrollView(engine, engine.stage(),
                          {.height = kHeight, .onTouch = [self, sentinel](TouchPhase) { self->contentOffset(); }});
    box(*self->content(), 0, 0, 320, 5000);
    touch(Began, 160, 400, 3);
    advance(16);
    touch(Moved, 160, 300, 3);
    advance(16);
    touch(Moved, 160, 200, 3);
    touch(Ended, 160, 200, 3);
    advance(100);
    ASSERT_TRUE(engine.nextFrameDue()) << "gliding";
    const auto content = weak(self->content());

    self->group()->removeSelf();
    advance(1000);
    EXPECT_FALSE(engine.nextFrameDue()) << "the glide's timer went with the view";
    EXPECT_FALSE(content.lock());
    // The callback holds the second reference to the sentinel, so a count of 1 proves that the
    // callback has been destroyed along with the state that stored it.
    EXPECT_EQ(sentinel.use_count(), 1) << "the view's state went with its group";
    self->scrollToY(100, 100);
    self->setContentHeight(10);
    EXPECT_FALSE(engine.nextFrameDue()) << "nothing runs for a view that is gone";
}

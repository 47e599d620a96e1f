// Touch interceptors: a group that sees the touches its children hold and may take one over.
#include "engine/touch.h"

#include "engine_fixture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace engine;
using enum TouchPhase;

namespace {

// A frame over the top of the screen with a child box in it; the frame takes a touch over once
// the finger has moved more than 20 points, and holds touches on its own background.
struct InterceptFixture : EngineFixture {
    // Holds the calls in order of arrival, as "who.phase". Tests compare the whole list, so an
    // extra call fails just as a missing one does.
    std::vector<std::string> got;
    std::shared_ptr<Group> frame;
    std::shared_ptr<Rect> box;

    InterceptFixture() {
        frame = newGroup(engine.stage());
        auto background = newRect(*frame, 0, 0, 320, 300);
        // Rectangles are placed by their centre by default; with both anchors at 0 this one covers
        // x 0 to 320 and y 0 to 300.
        background->anchorX = background->anchorY = 0;
        // The background has no listener of its own, so a touch on it passes up to this one.
        frame->addTouchListener(recorder("frame"));
        frame->setTouchInterceptor([this](const TouchEvent& e) {
            got.push_back(std::string("watch.") + phaseName(e.phase));
            // Returning true claims the touch. The distance runs from where the touch began, so
            // several short moves count together.
            return std::hypot(e.x - e.xStart, e.y - e.yStart) > 20;
        });
        // Centred on 160, 100, so it covers x 110 to 210 and y 80 to 120.
        box = newRect(*frame, 160, 100, 100, 40);
        box->addTouchListener(recorder("box"));
    }
    TouchListener recorder(std::string who) {
        return [this, who](const TouchEvent& e) {
            got.push_back(who + "." + phaseName(e.phase));
            // Consuming "began" is what makes the listener's object the holder of the touch.
            return true;
        };
    }
    // The start point is passed on every call because the interceptors measure from xStart and
    // yStart, not from the previous event.
    void touchFrom(TouchPhase phase, double x, double y, double fromX, double fromY) {
        engine.touch({.phase = phase, .x = x, .y = y, .xStart = fromX, .yStart = fromY});
    }
    using Phases = std::vector<std::string>;
};

}  // namespace

TEST_F(InterceptFixture, TheInterceptorWatchesEveryPhaseAndTakesTheTouchOverWithCancelledForTheHolder) {
    touchFrom(Began, 160, 100, 160, 100);
    touchFrom(Moved, 165, 100, 160, 100);
    // 30 points from the start is past the limit of 20: the watcher claims this move, the box
    // hears "cancelled" in its place, and the frame's first own event is the move after it.
    touchFrom(Moved, 190, 100, 160, 100);
    touchFrom(Moved, 200, 100, 160, 100);
    touchFrom(Ended, 200, 100, 160, 100);
    EXPECT_EQ(got, (Phases{"box.began", "watch.began", "watch.moved", "box.moved", "watch.moved", "box.cancelled",
                           "frame.moved", "frame.ended"}));

    got.clear();
    touchFrom(Began, 160, 100, 160, 100);
    touchFrom(Ended, 162, 100, 160, 100);
    EXPECT_EQ(got, (Phases{"box.began", "watch.began", "watch.ended", "box.ended"})) << "a tap stays the box's";

    got.clear();
    touchFrom(Began, 20, 250, 20, 250);
    // A move of 100 points is well past the limit, yet no "watch" entry appears, because the frame
    // is already the holder.
    touchFrom(Moved, 20, 150, 20, 250);
    touchFrom(Ended, 20, 150, 20, 250);
    EXPECT_EQ(got, (Phases{"frame.began", "frame.moved", "frame.ended"}))
        << "a touch the frame holds itself is not watched";
}

TEST_F(InterceptFixture, ATouchHeldOutsideTheInterceptorIsNotWatched) {
    // A child of the stage, not of the frame, and created later: it lies on top, and no
    // interceptor stands among its parents.
    auto popup = newRect(engine.stage(), 160, 100, 200, 200);
    popup->addTouchListener(recorder("popup"));
    touchFrom(Began, 160, 100, 160, 100);
    touchFrom(Moved, 160, 200, 160, 100);
    touchFrom(Ended, 160, 200, 160, 100);
    EXPECT_EQ(got, (Phases{"popup.began", "popup.moved", "popup.ended"}));
}

TEST_F(InterceptFixture, AHolderRemovedMidTouchLeavesTheRestToTheInterceptorAndNoneToWhatLiesBeneath) {
    // Beneath the box, and sibling to it: it never saw this touch begin.
    auto beneath = newRect(*frame, 160, 100, 100, 40);
    beneath->addTouchListener(recorder("beneath"));
    // Later children lie above earlier ones, so without this call "beneath" would take the touch
    // before the box could.
    frame->toBack(*beneath);
    touchFrom(Began, 160, 100, 160, 100);
    // With the holder gone, moves reach the watcher alone: 5 points changes nothing, then 40 gives
    // the frame the touch with nobody left to cancel, and the frame hears the end.
    box->removeSelf();
    touchFrom(Moved, 165, 100, 160, 100);
    touchFrom(Moved, 200, 100, 160, 100);
    touchFrom(Ended, 200, 100, 160, 100);
    EXPECT_EQ(got, (Phases{"box.began", "watch.began", "watch.moved", "watch.moved", "frame.ended"}));

    // Without an interceptor too: a holder that goes away on "began" takes the touch with it.
    got.clear();
    auto closer = newRect(engine.stage(), 160, 400, 100, 40);
    auto under = newRect(engine.stage(), 160, 400, 100, 40);
    engine.stage().toFront(*closer);
    under->addTouchListener(recorder("under"));
    // Captured by reference, so the test's shared_ptr stays the owner; a copy in the listener
    // would have the rectangle own itself. The comma expression removes it, then returns true, so
    // the touch counts as consumed.
    closer->addTouchListener([&closer](const TouchEvent&) { return closer->removeSelf(), true; });
    tapAt(160, 400);
    EXPECT_EQ(got, Phases{});
}

TEST_F(InterceptFixture, AnInterceptorRemovedMidTouchOrInItsOwnCallbackEndsTheTouchQuietly) {
    touchFrom(Began, 160, 100, 160, 100);
    // The box goes with its parent, which leaves neither holder nor watcher for the move and the
    // end.
    frame->removeSelf();
    touchFrom(Moved, 200, 100, 160, 100);
    touchFrom(Ended, 200, 100, 160, 100);
    EXPECT_EQ(got, (Phases{"box.began", "watch.began"}));

    got.clear();
    auto other = newGroup(engine.stage());
    auto child = newRect(*other, 160, 100, 100, 40);
    child->addTouchListener(recorder("child"));
    other->setTouchInterceptor([&other, this](const TouchEvent& e) {
        got.push_back(std::string("watch.") + phaseName(e.phase));
        // Declining "began" leaves the touch with the child. The first move then removes the group
        // and claims the touch in the same call, so the claim comes from a group that is no longer
        // on the stage.
        if (e.phase != Moved) return false;
        other->removeSelf();
        return true;
    });
    touchFrom(Began, 160, 100, 160, 100);
    touchFrom(Moved, 200, 100, 160, 100);
    touchFrom(Ended, 200, 100, 160, 100);
    EXPECT_EQ(got, (Phases{"child.began", "watch.began", "watch.moved"}))
        << "the child went with the group: nothing is cancelled and nothing else is told";
}

TEST_F(InterceptFixture, NestedInterceptorsAreAskedInnermostFirstAndTheOuterMayTakeFromTheInner) {
    // An inner frame that takes the touch at 10 points, inside the frame that takes it at 20.
    auto inner = newGroup(*frame);
    auto innerBackground = newRect(*inner, 100, 80, 200, 100);
    innerBackground->anchorX = innerBackground->anchorY = 0;
    inner->addTouchListener(recorder("inner"));
    inner->setTouchInterceptor([this](const TouchEvent& e) {
        got.push_back(std::string("innerwatch.") + phaseName(e.phase));
        return std::hypot(e.x - e.xStart, e.y - e.yStart) > 10;
    });
    auto child = newRect(*inner, 160, 100, 40, 20);
    child->addTouchListener(recorder("child"));

    touchFrom(Began, 160, 100, 160, 100);
    // 15 points is past the inner limit of 10: inner takes the touch, and the frame's watcher is
    // not asked about this move.
    touchFrom(Moved, 175, 100, 160, 100);
    // Inner now holds the touch, so its own watcher is skipped. The frame's watcher sees 30
    // points, past its 20, and takes the touch from inner.
    touchFrom(Moved, 190, 100, 160, 100);
    touchFrom(Ended, 190, 100, 160, 100);
    EXPECT_EQ(got, (Phases{"child.began", "innerwatch.began", "watch.began", "innerwatch.moved", "child.cancelled",
                           "watch.moved", "inner.cancelled", "frame.ended"}));
}

#include "engine/widgets/scroll_view.h"

#include "engine/query.h"

#include "engine_fixture.h"

#include <string>
#include <vector>

using namespace engine;
using enum TouchPhase;

namespace {

const char* name(TouchPhase phase) {
    static const char* names[] = {"began", "moved", "ended", "cancelled"};
    return names[static_cast<int>(phase)];
}

// A form 1400 high in a view 400 high, 40 points down the screen: it scrolls up to 1000. A
// chooser box with its own listener spans 80 to 120 of the content, a label sits at 700.
struct ScrollFixture : EngineFixture {
    static constexpr double kTop = 40;
    static constexpr double kHeight = 400;
    std::vector<std::string> phases;  // what onTouch heard
    std::vector<std::string> box;  // what the chooser box heard
    ScrollView view;

    ScrollFixture() {
        view = newScrollView(engine, engine.stage(),
                             {.top = kTop, .height = kHeight, .background = Color::white(),
                              .onTouch = [this](TouchPhase phase) { phases.push_back(name(phase)); }});
        auto page = newRect(*view.content(), 0, 0, 320, 1400);
        page->anchorX = page->anchorY = 0;
        page->fill = Color::rgb255(240, 240, 240);
        auto chooser = newRect(*view.content(), 160, 100, 200, 40);
        chooser->addTouchListener([this](const TouchEvent& e) { return box.push_back(name(e.phase)), true; });
        newText(*view.content(), "far down", 160, 700, {});
    }
    // Where the content's y is on the screen now.
    double screenY(double contentY) const { return kTop + contentY - view.contentOffset(); }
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
    for (auto [dy, offset] : {Step{-100, 100}, Step{-250, 350}, Step{500, 0}, Step{-900, 900}, Step{-300, 1000},
                              Step{120, 880}}) {
        const double before = view.contentOffset();
        touch(Began, 160, 300);
        touch(Moved, 160, 300 + dy);
        EXPECT_DOUBLE_EQ(view.contentOffset(), offset) << "while dragging by " << dy << " from " << before;
        EXPECT_DOUBLE_EQ(view.content()->y, -offset) << dy;
        touch(Ended, 160, 300 + dy);
        EXPECT_DOUBLE_EQ(view.contentOffset(), offset) << "after dragging by " << dy << " from " << before;
    }
}

TEST_F(ScrollFixture, ScrollToYIsInstantOrEasedAndAlwaysClamped) {
    struct Case { double to, time, end; };
    for (auto [to, time, end] : {Case{300, 0, 300}, Case{1e6, 0, 1000}, Case{-5, 0, 0}, Case{600, 400, 600},
                                 Case{2000, 400, 1000}, Case{-100, 400, 0}}) {
        const double from = view.contentOffset();
        view.scrollToY(to, time);
        if (time > 0) {
            advance(time / 2);
            const double half = view.contentOffset();
            EXPECT_GT(std::abs(half - from), std::abs(end - from) / 2) << to << ": it eases out, fast at first";
            EXPECT_LT(std::abs(half - from), std::abs(end - from)) << to;
            advance(time / 2);
        }
        EXPECT_DOUBLE_EQ(view.contentOffset(), end) << to;
        EXPECT_FALSE(engine.nextFrameDue()) << to;
    }
    // A set content height replaces what the children cover.
    view.setContentHeight(600);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 0) << "already at the top";
    view.scrollToY(1000);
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
    for (const auto& c : {Case{"a still tap", 0, {"began", "moved", "moved", "ended"}, 0},
                          Case{"a release that moved 9 points", -9, {"began", "moved", "moved", "ended"}, 0},
                          Case{"a drag of 60 points", -60, {"began", "cancelled"}, 60},
                          Case{"a drag of 16 points", 16, {"began", "moved", "cancelled"}, 0}}) {
        view.scrollToY(0);
        box.clear();
        phases.clear();
        drag(screenY(100), c.dy);
        EXPECT_EQ(box, c.box) << c.what;
        EXPECT_DOUBLE_EQ(view.contentOffset(), c.offset) << c.what;
        EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "moved", "ended"})) << c.what;
    }
}

TEST_F(ScrollFixture, ATouchOnTheBackgroundIsTheViewsAndOnTouchHearsEveryPhase) {
    drag(screenY(400), -50);
    EXPECT_DOUBLE_EQ(view.contentOffset(), 50);
    EXPECT_TRUE(box.empty());
    EXPECT_EQ(phases, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
}

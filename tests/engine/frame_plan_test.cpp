// The frame planner that the Qt and browser painters share, on lists of entries made by hand:
// a list of rows in a window from y = 100 to 500 on a canvas of 400 × 600 pixels, and a title
// above it. The painters' pixel tests compare what they paint with a whole paint.
#include "engine/frame_plan.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::frames;

struct Screen {
    std::shared_ptr<engine::Group> root = engine::Group::make();
    std::shared_ptr<engine::Group> list = engine::Group::make();
    std::vector<std::shared_ptr<engine::Rect>> rows;
    std::shared_ptr<engine::Rect> title = engine::newRect(*root, 0, 0, 400, 100);
    const PixelRect canvas{0, 0, 400, 600};
    const Window window{0, 100, 400, 500};

    Screen() {
        for (int i = 0; i < 6; ++i) rows.push_back(engine::newRect(*list, 0, 80.0 * i, 400, 80));
    }

    Entry titleEntry() const {
        Entry e;
        e.object = title.get();
        e.reach = {0, 0, 400, 100};
        e.solid = e.reach;
        return e;
    }
    // Row `i` with the list scrolled up by `scrolled` pixels.
    Entry row(int i, int scrolled) const {
        Entry e;
        e.object = rows[i].get();
        e.carrier = list.get();
        e.movesWithCarrier = true;
        e.window = window;
        e.windowPixels = e.windowInner = {0, 100, 400, 500};
        e.placeY = 100 + 80 * i - scrolled;
        e.looks.numbers[0] = i;
        e.reach = PixelRect{0, static_cast<int>(e.placeY), 400, static_cast<int>(e.placeY) + 80}.meet(e.windowPixels);
        return e;
    }
    std::vector<Entry> frame(int scrolled) const {
        std::vector<Entry> entries{titleEntry()};
        for (int i = 0; i < 6; ++i) {
            Entry e = row(i, scrolled);
            if (!e.reach.empty()) entries.push_back(e);
        }
        return entries;
    }
};

bool covers(const PixelArea& area, const PixelRect& pixels) {
    for (const PixelRect& r : area.rects())
        if (r.contains(pixels)) return true;
    return false;
}

TEST(FramePlan, AListScrolledByWholePixelsMovesAndPaintsOnlyWhatComesIntoView) {
    const Screen screen;
    FramePlanner planner;
    const Plan first = planner.plan(screen.frame(0), screen.canvas, true);
    EXPECT_FALSE(first.move);
    EXPECT_TRUE(covers(first.spoilt, screen.canvas));

    const Plan plan = planner.plan(screen.frame(30), screen.canvas, false);
    ASSERT_TRUE(plan.move);
    EXPECT_EQ(plan.move->dx, 0);
    EXPECT_EQ(plan.move->dy, -30);
    EXPECT_EQ(plan.move->landing(), (PixelRect{0, 100, 400, 470}));
    // The strip that came into view at the bottom, and nothing of the title or the moved rows.
    EXPECT_TRUE(covers(plan.spoilt, {0, 470, 400, 500}));
    for (const PixelRect& r : plan.spoilt.rects()) {
        EXPECT_TRUE((PixelRect{0, 470, 400, 500}).contains(r)) << r.x0 << "," << r.y0 << " " << r.x1 << "," << r.y1;
    }
    // Still: nothing to do.
    const Plan still = planner.plan(screen.frame(30), screen.canvas, false);
    EXPECT_FALSE(still.move);
    EXPECT_TRUE(still.spoilt.empty());
}

TEST(FramePlan, WhatChangedOnItsOwnIsPaintedAgain) {
    const Screen screen;
    struct Case {
        const char* what;
        void (*change)(std::vector<Entry>& last, std::vector<Entry>& now);
    };
    const Case cases[] = {
        {"a changed look", [](std::vector<Entry>&, std::vector<Entry>& now) { now[0].looks.numbers[1] = 1; }},
        {"a picture left out of the last paint",
         [](std::vector<Entry>& last, std::vector<Entry>&) { last[0].waiting = true; }},
        {"a map", [](std::vector<Entry>& last, std::vector<Entry>& now) { last[0].always = now[0].always = true; }},
        {"stacked the other way",
         [](std::vector<Entry>&, std::vector<Entry>& now) {
             now.insert(now.begin() + 2, now[0]);
             now.erase(now.begin());
         }},
    };
    for (const Case& c : cases) {
        FramePlanner planner;
        planner.plan(screen.frame(0), screen.canvas, true);
        std::vector<Entry> now = screen.frame(0);
        c.change(planner.last(), now);
        const Plan plan = planner.plan(now, screen.canvas, false);
        EXPECT_TRUE(covers(plan.spoilt, {0, 0, 400, 100})) << c.what;
    }
}

TEST(FramePlan, AnEdgeBlendedByItsWindowIsPaintedAgainOnceMoved) {
    const Screen screen;
    FramePlanner planner;
    std::vector<Entry> before = screen.frame(0);
    // The last row reaches past the window's bottom: painted cut by it.
    before.back().clipSensitive = before.back().cut = true;
    planner.plan(before, screen.canvas, true);
    std::vector<Entry> now = screen.frame(30);
    for (Entry& e : now)
        if (e.object == before.back().object) e.clipSensitive = true;
    const Plan plan = planner.plan(now, screen.canvas, false);
    ASSERT_TRUE(plan.move);
    const PixelRect movedRow = screen.row(4, 30).reach;
    EXPECT_TRUE(covers(plan.spoilt, movedRow));
}

}  // namespace

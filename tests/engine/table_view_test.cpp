#include "engine/widgets/table_view.h"

#include "engine/query.h"

#include "engine_fixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace engine;
using enum TouchPhase;

namespace {

// A view 400 high, 40 points down the screen, whose rows each show "row <index>".
struct TableFixture : EngineFixture {
    static constexpr double kTop = 40;
    static constexpr double kHeight = 400;
    // The references must be weak: a shared pointer here would keep removed rows alive, and
    // alive() would report rows that the table has dropped.
    std::vector<std::pair<size_t, Weak<Group>>> rendered;
    std::vector<size_t> touched;
    TableView table;

    TableFixture() {
        table = newTableView(engine, engine.stage(),
                             {.top = kTop, .height = kHeight,
                              .onRowRender = [this](const std::shared_ptr<Group>& row, const TableRow& info) {
                                  rendered.emplace_back(info.index, weak(row));
                                  newText(*row, "row " + std::to_string(info.index), 60, info.height / 2, {});
                              },
                              .onRowTouch = [this](const TableRow& row, TouchPhase phase) {
                                  // Only a release is reported to the row callback, so any other
                                  // phase fails whichever test is running.
                                  EXPECT_EQ(phase, Ended);
                                  touched.push_back(row.index);
                              }});
    }
    void addRows(size_t count, double height) {
        for (size_t i = 0; i < count; ++i) table.insertRow({.height = height, .color = Color::white()});
    }
    // Indices of the rows that exist as display objects.
    std::set<size_t> alive() const {
        std::set<size_t> rows;
        // A row that was rendered several times has several entries. It counts as alive if one of
        // them is, and the set merges repeated indices.
        for (const auto& [index, row] : rendered) {
            if (!row.expired()) rows.insert(index);
        }
        return rows;
    }
    // Indices of the rows of that height that reach into the view.
    std::set<size_t> inView(double height) const {
        std::set<size_t> rows;
        const double offset = table.contentOffset();
        // Works only if all rows have this same positive height. With height 70 and offset 100 it
        // starts at row 1, which spans 70 to 140, and ends at row 7, whose top at 490 is still
        // above 500. A row whose top is exactly at the lower edge is not in view.
        for (auto i = static_cast<size_t>(offset / height); i * height < offset + kHeight && i < table.rowCount(); ++i)
            rows.insert(i);
        return rows;
    }
    // Every row in view exists, and besides them at most the row just above and just below.
    void expectOnlyRowsInView(double height, const std::string& where) const {
        const auto rows = alive();
        const auto visible = inView(height);
        EXPECT_TRUE(std::includes(rows.begin(), rows.end(), visible.begin(), visible.end())) << where;
        // Stops before the first elements are read below, since an empty set has none.
        if (rows.empty()) return;
        // The 1 is added on the left because the indices are unsigned: subtracting it from index 0
        // would wrap round to a huge number.
        EXPECT_GE(*rows.begin() + 1, *visible.begin()) << where;
        EXPECT_LE(*rows.rbegin(), *visible.rbegin() + 1) << where;
    }
    void drag(double x, double fromY, double dx, double dy) {
        touch(Began, x, fromY);
        touch(Moved, x + dx / 2, fromY + dy / 2);
        touch(Moved, x + dx, fromY + dy);
        touch(Ended, x + dx, fromY + dy);
    }
};

}  // namespace

TEST_F(TableFixture, OnlyRowsInViewExistAndALongJumpRendersNothingOnTheWay) {
    addRows(10000, 70);
    // Row 5 spans 350 to 420 and is cut off by the view's lower edge at 400, so it exists. Row 6
    // starts at 420 and does not.
    EXPECT_EQ(alive(), (std::set<size_t>{0, 1, 2, 3, 4, 5}));
    // A picture download that a row started, finishing after the row is gone.
    const Weak<Group> firstRow = rendered.at(0).second;
    // The callback holds only a weak reference, so a download that finishes late neither keeps the
    // row alive nor draws into it.
    const auto lateDownload = [row = firstRow] {
        if (auto r = row.lock()) newText(*r, "picture", 0, 0, {});
    };

    const double end = 10000 * 70 - kHeight;
    struct Case { double to, offset; };
    // The jumps include one of only 10 points, one that ends half a row before the end, and
    // targets beyond both ends, which are clamped to 699600 and 0.
    for (auto [to, offset] : {Case{350000, 350000}, Case{349990, 349990}, Case{end - 35, end - 35},
                              Case{1e9, end}, Case{-50, 0}, Case{123456, 123456}}) {
        const size_t renders = rendered.size();
        table.scrollToY(to);
        EXPECT_DOUBLE_EQ(table.contentOffset(), offset) << to;
        const auto visible = inView(70);
        expectOnlyRowsInView(70, "at " + std::to_string(to));
        // A jump may render no more rows than end up in view. Rendering the rows passed on the way
        // would exceed this by thousands.
        EXPECT_LE(rendered.size() - renders, visible.size()) << to;
        // A row in view sits where its place in the content says (the second: the first may be
        // cut off at the top).
        const auto first = *std::next(visible.begin());
        const auto label = findShownTexts(engine.stage(), "row " + std::to_string(first), engine.content());
        ASSERT_EQ(label.size(), 1u) << to;
        // The label is centred in its row, 35 below the row's top. At offset 123456 the second row
        // in view is 1764, with its top at 123480, so the label's centre is at 40 + 24 + 35 = 99
        // on the screen.
        EXPECT_DOUBLE_EQ(label[0]->contentBounds().yMin + label[0]->contentSize().height / 2,
                         kTop + 70.0 * static_cast<double>(first) - offset + 35)
            << to;
    }
    EXPECT_FALSE(firstRow.lock()) << "the first row has been removed";
    lateDownload();
    EXPECT_TRUE(findShownTexts(engine.stage(), "picture", engine.content()).empty());
}

TEST_F(TableFixture, RowsInsertedTogetherAreRenderedOnceAllAreInAndOnlyThoseInView) {
    std::vector<std::pair<size_t, std::int64_t>> shown;
    // This table replaces the fixture's, so that its render callback can record each row's data
    // next to its index.
    table = newTableView(engine, engine.stage(),
                         {.top = kTop, .height = kHeight,
                          .onRowRender = [&shown](const std::shared_ptr<Group>&, const TableRow& info) {
                              shown.emplace_back(info.index, info.data);
                          }});
    table.insertRow({.height = 70, .data = 7});
    table.insertRows(3, {.height = -5, .data = 8});
    // The data counts up by one for each row inserted together. Row 0 ends at 70 and rows 1 to 3
    // add nothing, so rows 4 to 8 start at 70, 140, 210, 280 and 350. Row 9 would start at 420,
    // outside the view.
    table.insertRows(10000, {.height = 70, .data = 100});
    EXPECT_EQ(table.rowCount(), 10004u);
    // Row 0 came alone; rows 1 to 3 take no room (a negative height counts as 0); of the 10,000
    // rows numbered from 100, those reaching into the first 400 points are rendered once.
    EXPECT_EQ(shown, (std::vector<std::pair<size_t, std::int64_t>>{
                         {0, 7}, {1, 8}, {2, 9}, {3, 10}, {4, 100}, {5, 101}, {6, 102}, {7, 103}, {8, 104}}));
    shown.clear();
    table.scrollToY(1e9);
    // Only row 0 and the last 10,000 rows have a height, which makes 10001 rows of 70.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 10001 * 70.0 - kHeight) << "the heights add up";
    ASSERT_FALSE(shown.empty());
    // The last of 10,000 rows numbered from 100 carries 100 + 9999 = 10099.
    EXPECT_EQ(shown.back(), (std::pair<size_t, std::int64_t>{10003, 10099}));

    table.deleteAllRows();
    shown.clear();
    // Numbering starts again at 0 after the table was emptied. The second row starts at 300,
    // within the 400 high view, so both are rendered.
    table.insertRows(2, {.height = 300, .data = 0});
    EXPECT_EQ(shown, (std::vector<std::pair<size_t, std::int64_t>>{{0, 0}, {1, 1}})) << "into an emptied table";
}

TEST_F(TableFixture, AStillReleaseTouchesItsRowAndADragNeverDoes) {
    addRows(100, 70);
    int below = 0;
    auto catcher = newRect(engine.stage(), 0, kTop + kHeight, 320, 100);
    catcher->anchorX = catcher->anchorY = 0;
    // The catcher lies behind the table and just below its lower edge. If the table took touches
    // on the part of a row that sticks out, the catcher would hear nothing.
    engine.stage().toBack(*catcher);
    // Adds 1 for each touch that begins here, and returns true to take the touch.
    catcher->addTouchListener([&](const TouchEvent& e) { return below += e.phase == Began, true; });

    // Scrolled by 100: row 3 spans 210 to 280 of the content, 150 to 220 of the view.
    const double row3 = kTop + 3 * 70 + 35 - 100;
    struct Case {
        const char* what;
        double y, dx, dy;
        std::vector<size_t> touched;
        double offset;
        int below;
    };
    // At offset 100, row 7 spans 430 to 500 on the screen while the view ends at 440. A touch at
    // 439 therefore hits row 7, and one at 460 lies on its hidden part and goes to the catcher.
    // Moving 9 points still counts as a tap. Moving 30 points sideways scrolls nothing, but is no
    // tap either.
    for (const auto& c : {Case{"a still release", row3, 0, 0, {3}, 100, 0},
                          Case{"a release that moved 9 points", row3, 0, 9, {3}, 100, 0},
                          Case{"a drag of 30 points", row3, 0, -30, {}, 130, 0},
                          Case{"a sideways drag of 30 points", row3, 30, 0, {}, 100, 0},
                          Case{"a release on the last row, at the bottom", kTop + kHeight - 1, 0, 0, {7}, 100, 0},
                          Case{"a touch on the row sticking out below", kTop + kHeight + 20, 0, 0, {}, 100, 1}}) {
        table.scrollToY(100);
        touched.clear();
        below = 0;
        drag(160, c.y, c.dx, c.dy);
        EXPECT_EQ(touched, c.touched) << c.what;
        EXPECT_DOUBLE_EQ(table.contentOffset(), c.offset) << c.what;
        EXPECT_EQ(below, c.below) << c.what;
    }
}

TEST_F(TableFixture, DraggingFollowsTheFingerAndStopsAtBothEnds) {
    addRows(20, 70);  // 1400 high: scrolls up to 1000
    struct Step { double dy, offset; };
    // Each drag continues from the offset the last one left, so 350 - 500 stops at 0 and 900 + 300
    // stops at 1000.
    for (auto [dy, offset] : {Step{-100, 100}, Step{-250, 350}, Step{500, 0}, Step{-900, 900}, Step{-300, 1000},
                              Step{120, 880}}) {
        const double before = table.contentOffset();
        touch(Began, 160, 240);
        touch(Moved, 160, 240 + dy);
        EXPECT_DOUBLE_EQ(table.contentOffset(), offset) << "while dragging by " << dy << " from " << before;
        touch(Ended, 160, 240 + dy);
        EXPECT_DOUBLE_EQ(table.contentOffset(), offset) << "after dragging by " << dy << " from " << before;
        expectOnlyRowsInView(70, "after dragging by " + std::to_string(dy));
    }
    EXPECT_TRUE(touched.empty());

    table.deleteAllRows();
    addRows(2, 45);  // shorter than the view: nothing to scroll
    // Two rows of 45 make 90, less than the view's 400. The upper limit must then be 0 and not 90
    // - 400 = -310.
    drag(160, 240, 0, -200);
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
}

TEST_F(TableFixture, AQuickReleaseGlidesOnTheEngineClockAndATouchStopsTheGlideWithoutATap) {
    addRows(1000, 70);
    // Time passes before each move but not before the release, so the finger lifts at full speed.
    const auto flick = [&](double dy) {
        touch(Began, 160, 300);
        advance(16);
        touch(Moved, 160, 300 + dy / 2);
        advance(16);
        touch(Moved, 160, 300 + dy);
        touch(Ended, 160, 300 + dy);
    };
    flick(-100);
    const double released = table.contentOffset();
    EXPECT_DOUBLE_EQ(released, 100);
    std::vector<double> path;
    for (int frame = 0; frame < 60; ++frame) {
        advance(1000.0 / 60);
        path.push_back(table.contentOffset());
    }
    EXPECT_GT(path.back(), released + 100) << "it glides on";
    for (size_t i = 1; i < path.size(); ++i) EXPECT_GE(path[i], path[i - 1]) << "frame " << i;
    // The offset ten frames before the end equals the last one. As the path does not turn back,
    // the table stood still in between.
    EXPECT_DOUBLE_EQ(path[path.size() - 1], path[path.size() - 10]) << "and comes to rest within a second";
    EXPECT_FALSE(engine.nextFrameDue()) << "nothing is left running";
    expectOnlyRowsInView(70, "after the glide");

    // A finger held still before it lifts does not glide.
    touch(Began, 160, 300);
    touch(Moved, 160, 200);
    // The finger rests for 300 ms after a fast move. The glide has to depend on the speed at the
    // release, not on the distance dragged earlier.
    advance(300);
    touch(Ended, 160, 200);
    const double held = table.contentOffset();
    advance(500);
    EXPECT_DOUBLE_EQ(table.contentOffset(), held);

    // A touch during a glide stops it where it is and is no tap.
    flick(-100);
    advance(100);
    const double stopped = table.contentOffset();
    // This press and release do not move, so without the glide they would count as a tap on a row.
    touch(Began, 160, 300);
    touch(Ended, 160, 300);
    advance(500);
    EXPECT_DOUBLE_EQ(table.contentOffset(), stopped);
    EXPECT_TRUE(touched.empty());

    // A flick towards an end stops there.
    const double end = 1000 * 70 - kHeight;
    // The drag covers 100 of the 150 points left. The first flick glided on by more than 100, so
    // the same flick here would run past the end if it were not stopped.
    table.scrollToY(end - 150);
    flick(-100);
    advance(1000);
    EXPECT_DOUBLE_EQ(table.contentOffset(), end);
}

TEST_F(TableFixture, ScrollToYEasesToTheClampedTargetAndRendersTheRowsThere) {
    addRows(100, 70);
    struct Case { double to, end; };
    for (auto [to, end] : {Case{1000, 1000}, Case{1e6, 100 * 70 - kHeight}, Case{-10, 0}}) {
        const double from = table.contentOffset();
        table.scrollToY(to, 300);
        advance(150);
        EXPECT_GT(std::abs(table.contentOffset() - from), 0) << to;
        // The distance is measured to the clamped end. Easing towards a raw 1e6 would have reached
        // the limit of 6600 long before half time and failed here.
        EXPECT_LT(std::abs(table.contentOffset() - from), std::abs(end - from)) << to;
        advance(150);
        EXPECT_DOUBLE_EQ(table.contentOffset(), end) << to;
        expectOnlyRowsInView(70, "at " + std::to_string(to));
        EXPECT_FALSE(engine.nextFrameDue()) << to;
    }
}

TEST_F(TableFixture, DeleteAllRowsRemovesEveryRowAndATouchMayReloadTheTable) {
    addRows(50, 70);
    table.scrollToY(700);
    ASSERT_FALSE(alive().empty());
    table.deleteAllRows();
    EXPECT_TRUE(alive().empty());
    EXPECT_EQ(table.rowCount(), 0u);
    // The offset was 700 before, and has to return to 0 because an empty table has nothing to
    // scroll.
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
    touch(Began, 160, kTop + 10);
    touch(Ended, 160, kTop + 10);
    EXPECT_TRUE(touched.empty()) << "no row is left to touch";

    // A list that reloads itself when a row is touched: the touch deletes every row, the
    // rows the reply brings are added in the same event.
    TableView reloading;
    size_t rendersAfterReload = 0;
    // Runs inside the touch handling of a row that it deletes itself, so the table must not use
    // that row once the callback returns. The handle is captured by reference because the table is
    // created only afterwards.
    const auto reload = [&reloading](const TableRow&, TouchPhase) {
        reloading.deleteAllRows();
        for (int i = 0; i < 3; ++i) reloading.insertRow({.height = 45, .data = 100 + i});
    };
    reloading = newTableView(engine, engine.stage(),
                             {.top = kTop, .height = kHeight,
                              .onRowRender = [&](const std::shared_ptr<Group>&, const TableRow& row) {
                                  // Counts only the rows that the reload adds, whose data starts
                                  // at 100. The ten rows before them are inserted without data.
                                  rendersAfterReload += row.data >= 100;
                              },
                              .onRowTouch = reload});
    for (int i = 0; i < 10; ++i) reloading.insertRow({.height = 45});
    // 100 points down the view is row 2, which spans 90 to 135.
    touch(Began, 160, kTop + 100);
    touch(Ended, 160, kTop + 100);
    EXPECT_EQ(reloading.rowCount(), 3u);
    // The new rows take 135 points together and all fit into the view, so each is rendered exactly
    // once.
    EXPECT_EQ(rendersAfterReload, 3u);
}

TEST_F(TableFixture, ARowShowsItsColourBehindAndItsSeparatorAboveWhatItRenders) {
    table.insertRow({.height = 45, .color = Color::rgb255(236, 239, 244), .lineColor = Color::black(0.1)});
    const auto row = rendered.at(0).second.lock();
    ASSERT_TRUE(row);
    // Bottom to top: the fill, the rendered label, the line.
    std::vector<Kind> kinds;
    for (const auto& child : row->children()) kinds.push_back(child->kind());
    ASSERT_EQ(kinds, (std::vector<Kind>{Kind::Rect, Kind::Text, Kind::Rect}));
    // The casts depend on the check above, which ends the test unless the first and last children
    // are rectangles.
    const auto fill = std::static_pointer_cast<Rect>(row->children().front());
    const auto line = std::static_pointer_cast<Rect>(row->children().back());
    EXPECT_EQ(fill->fill, Color::rgb255(236, 239, 244));
    EXPECT_EQ(line->fill, Color::black(0.1));
    struct Case { const char* what; Bounds got, expected; };
    // The bounds are in screen coordinates, so they include the table's top. The line is one point
    // high and lies inside the row, from 44 to 45, so it adds nothing to the row's height.
    for (const auto& [what, got, expected] : {Case{"fill", fill->contentBounds(), {0, kTop, 320, kTop + 45}},
                                              Case{"line", line->contentBounds(), {0, kTop + 44, 320, kTop + 45}}}) {
        EXPECT_DOUBLE_EQ(got.xMin, expected.xMin) << what;
        EXPECT_DOUBLE_EQ(got.yMin, expected.yMin) << what;
        EXPECT_DOUBLE_EQ(got.xMax, expected.xMax) << what;
        EXPECT_DOUBLE_EQ(got.yMax, expected.yMax) << what;
    }
}

// A row with a pressed look shows it while the finger is down on it, and its own colour again
// once the finger lifts, drags or is taken away; a row without one never changes.
TEST_F(TableFixture, ARowShowsItsPressedColourOnlyWhileTheFingerIsDownOnIt) {
    const Color blue = Color::rgb255(214, 236, 250), halfBlue = Color::rgb255(214, 236, 250, 0.5);
    table.insertRows(3, {.height = 50, .color = blue, .pressedColor = halfBlue});
    table.insertRow({.height = 50, .color = blue});
    const auto fill = [&](size_t index) {
        return std::static_pointer_cast<Rect>(rendered.at(index).second.lock()->children().front())->fill;
    };
    const double row1 = kTop + 75, row3 = kTop + 175;
    touch(Began, 160, row1);
    EXPECT_EQ(fill(1), halfBlue) << "the finger is down";
    EXPECT_EQ(fill(0), blue) << "another row";
    touch(Ended, 160, row1);
    EXPECT_EQ(fill(1), blue) << "lifted";
    EXPECT_EQ(touched, std::vector<size_t>{1}) << "and the row acts";

    touch(Began, 160, row1);
    touch(Moved, 160, row1 + 30);
    EXPECT_EQ(fill(1), blue) << "a drag is no press";
    touch(Ended, 160, row1 + 30);
    touch(Began, 160, row1);
    touch(Cancelled, 160, row1);
    EXPECT_EQ(fill(1), blue) << "the touch taken away";
    touch(Began, 160, row3);
    EXPECT_EQ(fill(3), blue) << "a row without a pressed look";
    touch(Ended, 160, row3);
}

TEST_F(TableFixture, RemovingTheViewStopsItsMotionAndFreesItsStateEvenWhenItsCallbacksHoldTheHandle) {
    auto sentinel = std::make_shared<int>(0);
    // One callback holds the handle and the other the sentinel, and both belong to the table. If
    // the handle owned the table's state, the two would keep each other alive.
    auto self = std::make_shared<TableView>();
    *self = newTableView(engine, engine.stage(),
                         {.height = kHeight,
                          .onRowRender = [sentinel](const std::shared_ptr<Group>&, const TableRow&) {},
                          .onRowTouch = [self](const TableRow&, TouchPhase) { self->scrollToY(0); }});
    for (int i = 0; i < 100; ++i) self->insertRow({.height = 70});
    // The scroll takes 500 ms and is left after 100, so the table is still moving when its group
    // is removed.
    self->scrollToY(3000, 500);
    advance(100);
    const double during = self->contentOffset();
    EXPECT_GT(during, 0);

    self->group()->removeSelf();
    advance(1000);
    // A count of 1 means that the render callback, the other holder of the sentinel, has been
    // destroyed.
    EXPECT_EQ(sentinel.use_count(), 1) << "the view's state went with its group";
    EXPECT_FALSE(self->group());
    EXPECT_EQ(self->rowCount(), 0u);
    // The handle outlives the table: inserting a row or asking for a timed scroll through it must
    // do nothing and start no timer.
    self->insertRow({.height = 70});
    self->scrollToY(100, 100);
    EXPECT_FALSE(engine.nextFrameDue()) << "nothing runs for a view that is gone";
}

TEST_F(TableFixture, TheWheelScrollsWithinTheSameBoundsAndEasesOutLikeAGlide) {
    addRows(20, 70);  // 1400 high: scrolls up to 1000
    struct Case { double dy, offset; };
    // Each turn adds to the offset before it: 150 - 40 = 110, then 110 - 1000 stops at 0, and 3000
    // stops at 1000.
    for (auto [dy, offset] : {Case{150, 150}, Case{-40, 110}, Case{-1000, 0}, Case{3000, 1000}}) {
        const double from = table.contentOffset();
        EXPECT_TRUE(engine.wheel({.x = 160, .y = kTop + 100, .dy = dy})) << dy;
        advance(1000.0 / 60);
        const double first = table.contentOffset() - from;
        advance(1000.0 / 60);
        // What the second frame alone added, so that the two frames can be compared.
        const double second = table.contentOffset() - from - first;
        EXPECT_GT(std::abs(first), std::abs(second)) << dy << ": fastest at first";
        advance(1000);
        EXPECT_DOUBLE_EQ(table.contentOffset(), offset) << dy;
        expectOnlyRowsInView(70, "after a wheel turn of " + std::to_string(dy));
        EXPECT_FALSE(engine.nextFrameDue()) << dy;
    }
    EXPECT_TRUE(touched.empty()) << "a wheel turn touches no row";
    EXPECT_FALSE(engine.wheel({.x = 160, .y = kTop - 10, .dy = 40})) << "above the view";
}

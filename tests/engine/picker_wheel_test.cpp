/*
 * Exercises a picker wheel by touch, mouse wheel and direct selection, and checks which row it
 * settles on and what it shows. A test makes a wheel, turns it, and moves the engine's clock far
 * enough for the motion to end before asking for the resting row. Rows are found by their text on
 * the stage, so the checks cover what is drawn as well as what the wheel reports. An empty wheel
 * and a removed one must both answer with no selection.
 */
#include "engine/widgets/picker_wheel.h"

#include "engine/query.h"

#include "engine_fixture.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace engine;
using enum TouchPhase;

namespace {

std::vector<std::string> rowsNamed(size_t count) {
    std::vector<std::string> rows;
    for (size_t i = 0; i < count; ++i) rows.push_back("row " + std::to_string(i));
    return rows;
}

// A wheel docked at the bottom of the screen: 160 high, rows of 32, its band from 64 to 96 of
// the wheel, 384 to 416 of the screen.
struct PickerFixture : EngineFixture {
    // 320 + 160 = 480, the bottom of the fixture's screen; the band's middle is at 400.
    static constexpr double kTop = 320;
    static constexpr double kBandMiddle = kTop + 80;
    PickerWheel wheel;

    void make(size_t rows, size_t startRow = 0) {
        // Takes the former wheel off the stage first, as its rows would otherwise still be found
        // by text and it would lie under the same touches. Before the first call there is no group
        // to remove.
        if (auto old = wheel.group()) old->removeSelf();
        wheel = newPickerWheel(engine, engine.stage(), {.top = kTop, .rows = rowsNamed(rows), .startRow = startRow});
    }
    // The texts of the rows that show, top to bottom.
    std::vector<std::string> shownRows() const {
        std::vector<std::string> shown;
        // Looks at rows 0 to 39 only, so a wheel turned beyond them would seem to show fewer rows.
        for (size_t i = 0; i < 40; ++i)
            if (!findShownTexts(engine.stage(), "row " + std::to_string(i), engine.content()).empty())
                shown.push_back("row " + std::to_string(i));
        return shown;
    }
    std::shared_ptr<Text> label(size_t row) const {
        auto found = findShownTexts(engine.stage(), "row " + std::to_string(row), engine.content());
        return found.empty() ? nullptr : found.front();
    }
    // The selected row's text sits in the middle of the band.
    void expectRestingOn(size_t row, const std::string& what) {
        ASSERT_EQ(wheel.selectedRow(), std::optional<size_t>(row)) << what;
        EXPECT_EQ(wheel.selectedText(), "row " + std::to_string(row)) << what;
        auto text = label(row);
        ASSERT_TRUE(text) << what;
        const Bounds b = text->contentBounds();
        EXPECT_NEAR((b.yMin + b.yMax) / 2, kBandMiddle, 1e-9) << what;
        // A wheel that still wants a frame has not settled, even if it happens to be in the right
        // place.
        EXPECT_FALSE(engine.nextFrameDue()) << what << ": at rest";
    }
    // A drag that rests before the finger lifts: no glide.
    void slowDrag(double dy) {
        touch(Began, 160, kBandMiddle);
        touch(Moved, 160, kBandMiddle + dy);
        // The pause with the finger still down lets the drag's speed die away; lifting right after
        // the move would count as a fling.
        advance(300);
        touch(Ended, 160, kBandMiddle + dy);
        advance(1000);
    }
};

}  // namespace

TEST_F(PickerFixture, StartsOnItsStartRowClampedAndAnEmptyWheelSelectsNothing) {
    struct Case { size_t rows, start; std::optional<size_t> selected; };
    // A start past the end falls back to the last row: 50 in a wheel of 3 gives row 2. With no
    // rows there is nothing to clamp to, and the selection is empty, not 0.
    for (auto [rows, start, selected] : {Case{9, 0, 0}, Case{20, 1, 1}, Case{20, 19, 19}, Case{1, 1, 0},
                                         Case{3, 50, 2}, Case{0, 0, std::nullopt}, Case{0, 1, std::nullopt}}) {
        make(rows, start);
        const std::string what = std::to_string(rows) + " rows from " + std::to_string(start);
        if (selected) {
            expectRestingOn(*selected, what);
        } else {
            EXPECT_EQ(wheel.selectedRow(), std::nullopt) << what;
            EXPECT_EQ(wheel.selectedText(), "") << what;
        }
    }
    // Turning, tapping and wheeling an empty wheel does nothing.
    tapAt(160, kBandMiddle + 32);
    engine.wheel({.x = 160, .y = kBandMiddle, .dy = 40});
    wheel.selectRow(3);
    advance(1000);
    EXPECT_EQ(wheel.selectedRow(), std::nullopt);
}

TEST_F(PickerFixture, RowsOutsideTheWheelAreClippedAndTheSelectedRowIsDarkerInAWhiteWheel) {
    make(20, 1);
    // Five rows of 32 fit into the 160. With row 1 in the middle, row 0 has an empty place above
    // it, and row 4 would start exactly at the lower edge, which does not count as shown.
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"row 0", "row 1", "row 2", "row 3"}))
        << "row 1 in the band, row 4 below the wheel's edge";
    // Without a duration the wheel turns at once, so no frame is needed before the next check. Row
    // 1 is not listed although "row 10" shows, since the search matches whole texts.
    wheel.selectRow(10);
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"row 8", "row 9", "row 10", "row 11", "row 12"}));
    const auto selected = label(10);
    const auto other = label(11);
    ASSERT_TRUE(selected && other);
    EXPECT_LT(selected->color.r + selected->color.g + selected->color.b, other->color.r + other->color.g + other->color.b);
    EXPECT_DOUBLE_EQ(selected->contentBounds().xMin, 20) << "left-aligned, set in";

    // Behind the rows a white background over the whole wheel; above them a thin line at each
    // edge of the band.
    std::vector<Bounds> lines;
    std::optional<Color> background;
    for (const auto& child : wheel.group()->children()) {
        if (child->kind() != Kind::Rect) continue;
        const auto& rect = static_cast<const Rect&>(*child);
        // Height tells the thin lines from the background, as all are plain rects among the
        // group's children.
        if (rect.height <= 1)
            lines.push_back(rect.contentBounds());
        else
            background = rect.fill;
    }
    EXPECT_EQ(background, Color::white());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].yMin, kTop + 64);
    EXPECT_DOUBLE_EQ(lines[1].yMax, kTop + 96);
    // Children are kept back to front, so the last one is drawn on top.
    EXPECT_EQ(wheel.group()->children().back()->kind(), Kind::Rect) << "the lines lie above the rows";
}

TEST_F(PickerFixture, ADragTurnsByTheRowsItCoversAndComesToRestWithARowCentred) {
    struct Case { size_t from; double dy; size_t to; };
    // Dragging up leads to later rows, and the nearest row wins: 111 / 32 is 3.47 and rests on 3,
    // 113 / 32 is 3.53 and rests on 4. Drags beyond either end stop at the first or last row.
    for (auto [from, dy, to] : {Case{0, -96, 3}, Case{0, -100, 3}, Case{0, -111, 3}, Case{0, -113, 4},
                                Case{5, 50, 3}, Case{5, 5, 5}, Case{2, -2000, 19}, Case{4, 500, 0}}) {
        make(20, from);
        slowDrag(dy);
        expectRestingOn(to, "from " + std::to_string(from) + " by " + std::to_string(dy));
    }
}

TEST_F(PickerFixture, AFlingGlidesOnAndStopsOnTheRowItSaidItWouldWhileTurning) {
    // Enough rows that the end of the list does not cut the glide short.
    make(60);
    touch(Began, 160, kBandMiddle);
    advance(16);
    touch(Moved, 160, kBandMiddle - 40);
    advance(16);
    touch(Moved, 160, kBandMiddle - 80);
    // Lifts with no time after the last move, so the speed is kept.
    touch(Ended, 160, kBandMiddle - 80);
    ASSERT_TRUE(engine.nextFrameDue()) << "it glides";
    // Asked in mid-glide, the wheel names the row it will stop on, not the one passing the band.
    const auto willStopOn = wheel.selectedRow();
    ASSERT_TRUE(willStopOn);
    // The finger covered 80 points, 2.5 rows, so a mere snap could reach row 3 at most.
    EXPECT_GT(*willStopOn, 3u) << "further than the finger went";
    advance(1000);
    expectRestingOn(*willStopOn, "after the fling");
}

TEST_F(PickerFixture, TheMouseWheelTurnsARowANotchAndATouchpadARowPerRowHeight) {
    make(20, 5);
    struct Case { const char* what; std::vector<double> steps; size_t to; };
    // A large step is one row whatever its size, while small steps add up and turn a row per full
    // 32 points: 48 gives one row and 28 gives none. The 16 left over from 48 must not reach the
    // next case, where 16 + 28 = 44 would turn a row.
    for (const auto& c : {Case{"a notch down", {40}, 6}, Case{"a big notch up", {120}, 6}, Case{"three notches", {40, 40, 40}, 8},
                          Case{"back up", {-40, -40}, 3}, Case{"touchpad steps of 4, 48 points", std::vector<double>(12, 4), 6},
                          Case{"touchpad steps of 4, 28 points", std::vector<double>(7, 4), 5},
                          Case{"past the end", std::vector<double>(30, 40), 19}}) {
        wheel.selectRow(5);
        for (const double dy : c.steps) engine.wheel({.x = 160, .y = kBandMiddle, .dy = dy});
        advance(1000);
        expectRestingOn(c.to, c.what);
    }
}

TEST_F(PickerFixture, ATapOnARowAboveOrBelowTheBandTurnsToIt) {
    make(20, 5);
    tapAt(160, kBandMiddle + 64);
    advance(1000);
    expectRestingOn(7, "two rows below");
    // 40 above the middle is still the neighbouring row, which reaches from 16 to 48 above it.
    tapAt(160, kBandMiddle - 40);
    advance(1000);
    expectRestingOn(6, "a row above, off its middle");
}

TEST_F(PickerFixture, RemovingTheWheelWhileItTurnsIsHarmless) {
    make(60);
    wheel.selectRow(40, 500);
    advance(100);
    wheel.group()->removeSelf();
    // Runs well past the 500 ms the turn would have taken, so a leftover step would act on the
    // removed group here.
    advance(1000);
    EXPECT_FALSE(engine.nextFrameDue());
    EXPECT_EQ(wheel.selectedRow(), std::nullopt);
    EXPECT_EQ(wheel.selectedText(), "");
    // The wheel object outlives its group; selecting on it must not start a new turn.
    wheel.selectRow(3, 100);
    EXPECT_FALSE(engine.nextFrameDue());
}

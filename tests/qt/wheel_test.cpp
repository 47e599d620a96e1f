// The mouse wheel, the touchpad and the scrolling keys reach the engine as wheel events at the
// pointer, in content points.
#include "phone_window_fixture.h"

#include "platform/qt/wheel.h"

#include "engine/widgets/picker_wheel.h"
#include "engine/widgets/table_view.h"

#include <QTest>
#include <QWheelEvent>

namespace {

class Wheel : public testkit::PhoneWindowTest {
protected:
    Wheel() {
        for (const double y : {150.0, 420.0}) {
            auto list = engine::newRect(engine.stage(), 160, y, 320, 200);
            list->addWheelListener([this, y](const engine::WheelEvent& e) {
                seen.push_back({y, e.x, e.y, e.dy, e.pages});
                return true;
            });
        }
    }

    // sendEvent delivers the event directly rather than through the queue, and runEvents then
    // works off what it caused, so the tests can read the outcome as soon as this returns. The
    // angle is in Qt's eighths of a degree, 120 to a notch; pixels stays null for a mouse without
    // a distance of its own.
    void turn(QPoint at, QPoint angle, QPoint pixels = {}) {
        QWheelEvent wheel(at, window.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&canvas(), &wheel);
        runEvents();
    }

    struct Seen {
        double list, x, y, dy, pages;
    };
    std::vector<Seen> seen;
};

TEST_F(Wheel, ATurnOrASwipeScrollsTheListUnderThePointer) {
    const double scale = canvas().letterbox().scale();
    // The sign turns round on the way: an angle of -120 arrives as a dy of plus one kNotchPoints.
    turn(windowPoint(100, 400), {0, -120});                // one notch towards the agent: content up
    turn(windowPoint(100, 100), {0, 240});                 // two notches away: content down
    // The angle alone would give a negative dy of one notch, while the pixels ask for 30 points
    // the other way, so the expected +30 shows that the pixels win. They are window pixels, hence
    // the scale.
    turn(windowPoint(100, 100), {0, 120}, {0, qRound(-30 * scale)});  // a touchpad's own distance
    turn(windowPoint(100, 100), {120, 0});                 // sideways: nothing
    // Four turns but three events, as the sideways one must not arrive at all. The assertion also
    // guards the indexing below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].list, 420);
    EXPECT_NEAR(seen[0].x, 100, 0.5);
    EXPECT_NEAR(seen[0].y, 400, 0.5);
    EXPECT_DOUBLE_EQ(seen[0].dy, qtplatform::kNotchPoints);
    EXPECT_EQ(seen[1].list, 150);
    EXPECT_DOUBLE_EQ(seen[1].dy, -2 * qtplatform::kNotchPoints);
    // The distance was rounded to whole pixels before it was sent, so it comes back as 30 only to
    // within a fraction of a point.
    EXPECT_NEAR(seen[2].dy, 30, 0.5);
}

TEST_F(Wheel, PageKeysHomeAndEndMoveTheListUnderThePointer) {
    QTest::mouseMove(&canvas(), windowPoint(200, 450));
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home})
        QTest::keyClick(&window, key);
    runEvents();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_DOUBLE_EQ(seen[0].pages, 1) << "a page, which the list measures";
    EXPECT_DOUBLE_EQ(seen[1].pages, -1);
    EXPECT_GT(seen[2].dy, 100000) << "End goes past any list's end";
    EXPECT_LT(seen[3].dy, -100000);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.list, 420);
        EXPECT_NEAR(s.y, 450, 0.5);
    }

    // A wheel turn elsewhere moves the place too.
    turn(windowPoint(100, 100), {0, -120});
    QTest::keyClick(&window, Qt::Key_PageDown);
    runEvents();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen.back().list, 150);
}

// The real scrolling widgets, turned through the window.
class ScrollingWidgets : public testkit::PhoneWindowTest {
protected:
    // After this returns a widget may still be gliding towards its target, so a test calls settle
    // before it reads a position.
    void turn(QPoint at, QPoint angle, QPoint pixels = {}) {
        QWheelEvent wheel(at, window.mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&canvas(), &wheel);
        runEvents();
    }
    // Lets a glide run out on the engine's clock, which is real time here: until nothing is
    // due any more.
    void settle() {
        // The events are run once before waiting, so that work still queued can ask for its first
        // frame; otherwise the wait could find nothing due and end too early.
        runEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !engine.nextFrameDue(); }, 2000));
        runEvents();
    }
};

TEST_F(ScrollingWidgets, TheWheelScrollsATableViewWithinItsBounds) {
    // 100 rows of 45 in a view 300 high: it scrolls at most 4,200 points.
    auto table = engine::newTableView(engine, engine.stage(), {.left = 0, .top = 100, .width = 320, .height = 300});
    for (int i = 0; i < 100; ++i) table.insertRow({});
    const QPoint over = windowPoint(160, 250);

    turn(over, {0, -120});
    turn(over, {0, -120});
    settle();
    EXPECT_NEAR(table.contentOffset(), 2 * qtplatform::kNotchPoints, 0.5) << "two notches, each as far";
    turn(over, {0, 0}, {0, -qRound(25 * canvas().letterbox().scale())});
    settle();
    EXPECT_NEAR(table.contentOffset(), 2 * qtplatform::kNotchPoints + 25, 1) << "a touchpad's own distance";

    QTest::mouseMove(&canvas(), over);
    QTest::keyClick(&window, Qt::Key_End);
    settle();
    EXPECT_DOUBLE_EQ(table.contentOffset(), 4200);
    turn(over, {0, -1200});
    settle();
    EXPECT_DOUBLE_EQ(table.contentOffset(), 4200) << "no further than the last row";
    QTest::keyClick(&window, Qt::Key_PageUp);
    settle();
    EXPECT_NEAR(table.contentOffset(), 4200 - (300 - 45), 1) << "the 300 points that show, less a row";
    QTest::keyClick(&window, Qt::Key_PageDown);
    settle();
    EXPECT_DOUBLE_EQ(table.contentOffset(), 4200);
    QTest::keyClick(&window, Qt::Key_Home);
    settle();
    EXPECT_DOUBLE_EQ(table.contentOffset(), 0);
}

TEST_F(ScrollingWidgets, PageKeysOverNoListOrWithoutAPointerMoveTheScreensLargestList) {
    // A screen as the income tab is: cards at the top, which are no list, over the main list;
    // a small list beside, and a larger one that is hidden.
    // The screen's middle (320 × 569 points) is on the cards.
    engine::newRect(engine.stage(), 160, 150, 320, 300);
    auto main = engine::newTableView(engine, engine.stage(), {.left = 0, .top = 305, .width = 320, .height = 165});
    auto side = engine::newTableView(engine, engine.stage(), {.left = 0, .top = 480, .width = 320, .height = 45});
    auto hidden = engine::newTableView(engine, engine.stage(), {.left = 0, .top = 0, .width = 320, .height = 569});
    hidden.group()->visible = false;
    for (auto* table : {&main, &side, &hidden})
        for (int i = 0; i < 100; ++i) table->insertRow({});

    QTest::keyClick(&window, Qt::Key_PageDown);  // the pointer not seen yet, as on a phone
    settle();
    EXPECT_NEAR(main.contentOffset(), 165 - 45, 1) << "the main list moves by what shows, less a row";
    EXPECT_EQ(side.contentOffset(), 0);
    EXPECT_EQ(hidden.contentOffset(), 0) << "a hidden list is not the screen's";

    QTest::mouseMove(&canvas(), windowPoint(160, 100));  // over the cards
    QTest::keyClick(&window, Qt::Key_End);
    settle();
    EXPECT_DOUBLE_EQ(main.contentOffset(), 4500 - 165);
    EXPECT_EQ(side.contentOffset(), 0);

    QTest::mouseMove(&canvas(), windowPoint(160, 500));  // over the small list: that one
    QTest::keyClick(&window, Qt::Key_End);
    settle();
    EXPECT_GT(side.contentOffset(), 4000);
    EXPECT_DOUBLE_EQ(main.contentOffset(), 4500 - 165);
    EXPECT_EQ(hidden.contentOffset(), 0);
}

TEST_F(ScrollingWidgets, TheWheelTurnsAPickerWheelARowPerNotch) {
    std::vector<std::string> rows;
    for (int i = 0; i < 10; ++i) rows.push_back("แถว " + std::to_string(i));
    auto picker = engine::newPickerWheel(engine, engine.stage(),
                                         {.left = 0, .top = 300, .width = 320, .height = 160, .rows = rows, .startRow = 3});
    // The middle of the picker: 300 + 160 / 2 = 380.
    const QPoint over = windowPoint(160, 380);

    turn(over, {0, -120});
    settle();
    EXPECT_EQ(picker.selectedRow(), 4u);
    // This is one event worth two notches, yet it moves the picker a single row, from 4 back to 3.
    turn(over, {0, 240});
    settle();
    EXPECT_EQ(picker.selectedRow(), 3u) << "a notch is a row, however far the platform makes it";
    // A touchpad swipe of two and a half rows, in small steps.
    for (int step = 0; step < 10; ++step) turn(over, {0, 0}, {0, -qRound(8 * canvas().letterbox().scale())});
    settle();
    // Ten steps of 8 points are 80, which at two and a half rows makes a row 32 points. From row 3
    // that passes row 5 without completing the way to row 6, so the picker comes to rest on 5.
    EXPECT_EQ(picker.selectedRow(), 5u);
    QTest::mouseMove(&canvas(), over);
    QTest::keyClick(&window, Qt::Key_PageDown);
    settle();
    // A page key also counts as one row here, though its distance is far more than a row's 32
    // points.
    EXPECT_EQ(picker.selectedRow(), 6u);
}

}  // namespace

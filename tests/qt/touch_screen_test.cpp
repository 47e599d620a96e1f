// A touchscreen on the phone window, with Qt's own touch events offscreen: a finger's touch
// reaches the app once (not again as the mouse Qt could make of it), and only the first finger
// acts until it is lifted.
#include "phone_window_fixture.h"

#include <QPointingDevice>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using TouchScreen = testkit::PhoneWindowTest;

const char* phaseName(engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began: return "began";
        case engine::TouchPhase::Moved: return "moved";
        case engine::TouchPhase::Ended: return "ended";
        case engine::TouchPhase::Cancelled: return "cancelled";
    }
    return "?";
}

TEST_F(TouchScreen, OnlyTheFirstFingerActsAndEachTouchArrivesOnce) {
    std::vector<std::string> got;
    const auto box = [&](const std::string& name, double y) {
        auto rect = engine::newRect(engine.stage(), 160, y, 200, 80);
        rect->fill = engine::Color::rgb255(0, 173, 239);
        rect->addTouchListener([&got, name](const engine::TouchEvent& e) {
            got.push_back(name + "." + phaseName(e.phase));
            return true;
        });
        return rect;
    };
    // Both near the top: the offscreen screen, where Qt finds the window under a finger, is
    // smaller than the phone window.
    auto first = box("first", 40);
    auto second = box("second", 140);
    driver.requestFrame();
    runEvents();
    static QPointingDevice* const screen = QTest::createTouchDevice();
    const QPoint a = windowPoint(160, 40), b = windowPoint(160, 140);
    const auto step = [&](auto&& sequence) {
        sequence.commit();
        runEvents();
    };

    // One finger: a tap.
    step(QTest::touchEvent(&canvas(), screen).press(0, a));
    step(QTest::touchEvent(&canvas(), screen).release(0, a));
    EXPECT_EQ(got, (std::vector<std::string>{"first.began", "first.ended"}));

    // Two fingers, lifted in either order: the second's press, move and release do nothing.
    for (bool firstLiftedFirst : {false, true}) {
        got.clear();
        step(QTest::touchEvent(&canvas(), screen).press(0, a));
        step(QTest::touchEvent(&canvas(), screen).stationary(0).press(1, b));
        step(QTest::touchEvent(&canvas(), screen).stationary(0).move(1, b + QPoint(0, 20)));
        if (firstLiftedFirst) {
            step(QTest::touchEvent(&canvas(), screen).release(0, a).stationary(1));
            step(QTest::touchEvent(&canvas(), screen).move(1, b));
            step(QTest::touchEvent(&canvas(), screen).release(1, b));
        } else {
            step(QTest::touchEvent(&canvas(), screen).stationary(0).release(1, b));
            step(QTest::touchEvent(&canvas(), screen).release(0, a));
        }
        EXPECT_EQ(got, (std::vector<std::string>{"first.began", "first.ended"})) << firstLiftedFirst;
    }

    // And a finger after them acts again.
    got.clear();
    step(QTest::touchEvent(&canvas(), screen).press(2, b));
    step(QTest::touchEvent(&canvas(), screen).release(2, b));
    EXPECT_EQ(got, (std::vector<std::string>{"second.began", "second.ended"}));
}

}  // namespace

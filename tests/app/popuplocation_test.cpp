/*
 * Runs the shop-position popup over a small form and checks its fades, its map, its buttons and
 * the order of its reports. The popup asks devicePosition for the phone's position and reports
 * through confirmed and closed, which the fixture writes as lines into heard. Confirm, Cancel and
 * destroy() lead to the same closing fade of about 300 ms, and closed comes when the group is
 * gone. Tests therefore advance the clock past a fade before they look at the result. The last
 * test covers the rounding of coordinates to four decimals.
 */
#include "app/app.h"
#include "app/class/popuplocation.h"
#include "engine/map_view.h"
#include "engine/text_field.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using orvani::PositionText;
using testkit::AppHarness;

namespace {

// A stand-in for the editor: a form group on the stage with one field and a touch counter,
// the popup made over it, and a record of what the popup reported.
struct PopupLocation : ::testing::Test {
    // Declared first and so destroyed last, after the form, the field and the popup that live on
    // its engine.
    AppHarness h;
    std::shared_ptr<engine::Group> form;
    std::shared_ptr<engine::TextField> field;
    int formTouches = 0;
    // What the phone reports at the moment. Tests change it while the popup is open to tell a
    // position read at opening from one read at confirmation.
    PositionText device{"13.7500", "100.5000"};
    // Keeps the reports in order, so a comparison also catches a doubled or misplaced one.
    std::vector<std::string> heard;
    std::unique_ptr<orvani::PopupLocation> popup;

    void SetUp() override {
        h.launch();
        // Past the splash and its move to the sign-in screen: touches are ignored during a move.
        h.advance(3500);
        // Kept apart from the launch because the test that removes the form needs a new one for
        // its next round.
        makeForm();
    }
    void makeForm() {
        // The form holds two children, the rectangle and the field; an open popup is the third.
        form = engine::newGroup(h.engine().stage());
        const auto& my = h.app().myapp;
        engine::newRect(*form, my.centerX, my.centerY, my.width, my.height)
            ->addTouchListener([this](const engine::TouchEvent& e) {
                if (e.phase == engine::TouchPhase::Began) ++formTouches;
                return true;
            });
        field = engine::newTextField(*form, my.centerX, 40, 200, 30);
        // The position is passed as a function, not a value, so the popup can ask again later. The
        // assignment also drops a popup left from an earlier form.
        popup = orvani::PopupLocation::make(
            h.app(), *form,
            {.devicePosition = [this] { return device; },
             .confirmed = [this](const PositionText& p) { heard.push_back("confirmed " + p.latitude + " " + p.longitude); },
             .closed = [this] { heard.push_back("closed"); }});
    }

    std::shared_ptr<engine::Group> open() {
        auto group = popup->create(engine::Json::object());
        // Longer than both opening fades, 100 ms for the veil and 300 ms for the panel, so tests
        // start with the popup fully shown.
        h.advance(400);
        return group;
    }
    // Searches depth first and enters groups only; the kind is checked before each cast. Gives
    // null when no map is found.
    std::shared_ptr<engine::MapView> map(const engine::Group& group) {
        for (const auto& child : group.children()) {
            if (child->kind() == engine::Kind::MapView) return std::static_pointer_cast<engine::MapView>(child);
            if (child->kind() == engine::Kind::Group)
                if (auto found = map(static_cast<const engine::Group&>(*child))) return found;
        }
        return nullptr;
    }
    // The face of the button with this label.
    const engine::Rect& button(std::string_view label) {
        // The label must be on screen. The face is the first child of the group around it.
        auto text = h.shownText(label);
        return static_cast<const engine::Rect&>(*text->parent()->children().front());
    }
};

}  // namespace

TEST_F(PopupLocation, FadesInItsVeilAndPanelWithTheMapOnThePhonesPosition) {
    auto group = popup->create(engine::Json::object());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->parent(), form.get());
    const auto& veil = static_cast<const engine::Rect&>(*group->children()[0]);
    const auto& panel = *group->children()[1];
    EXPECT_EQ(veil.fill, engine::Color::black(0.7));
    EXPECT_EQ(veil.width, h.app().myapp.width);
    EXPECT_EQ(veil.height, h.app().myapp.height);
    EXPECT_EQ(veil.alpha, 0);
    EXPECT_EQ(panel.alpha, 0);

    // Half of the veil's 100 ms; the wide limits leave room for the size of the frame steps.
    h.advance(50);
    EXPECT_GT(veil.alpha, 0.3);
    EXPECT_LT(veil.alpha, 0.7);
    h.advance(60);
    EXPECT_EQ(veil.alpha, 1) << "the veil takes 100 ms";
    // At 110 of 300 ms the panel stands near 0.37. It fades together with the veil: had it waited
    // for the veil, it would not be full at 310 ms.
    EXPECT_LT(panel.alpha, 0.5);
    h.advance(200);
    EXPECT_EQ(panel.alpha, 1) << "the panel takes 300 ms";

    EXPECT_TRUE(h.shows("กำหนดตำแหน่งร้าน"));
    EXPECT_EQ(h.shownText("กำหนดตำแหน่งร้าน")->style().size, 20);
    auto shownMap = map(*group);
    ASSERT_TRUE(shownMap);
    EXPECT_EQ(shownMap->width, 280);
    EXPECT_EQ(shownMap->height, 150);
    const auto bounds = shownMap->contentBounds();
    EXPECT_EQ((bounds.xMin + bounds.xMax) / 2, h.app().myapp.centerX);
    EXPECT_EQ((bounds.yMin + bounds.yMax) / 2, h.app().myapp.centerY);
    // The position arrives as text, "13.7500" and "100.5000", and the map gets it as numbers.
    EXPECT_EQ(shownMap->centre, (engine::GeoPoint{13.75, 100.5}));
    EXPECT_EQ(shownMap->marker, shownMap->centre);

    const auto confirm = button("ยืนยัน").contentBounds();
    const auto cancel = button("ยกเลิก").contentBounds();
    EXPECT_EQ(confirm.width(), 80);
    EXPECT_EQ(confirm.height(), 40);
    EXPECT_EQ(cancel.width(), 80);
    EXPECT_LT(confirm.xMax, cancel.xMin) << "confirm on the left";
    EXPECT_GT(confirm.yMin, bounds.yMax) << "under the map";
}

TEST_F(PopupLocation, ConfirmTakesThePositionOfThatMomentThenFadesOutAndCloses) {
    auto group = open();
    const auto shownMap = map(*group);
    // Changed after opening: the map keeps the first position, but Confirm reports this one.
    device = {"13.7563", "100.5018"};
    EXPECT_EQ(shownMap->centre, (engine::GeoPoint{13.75, 100.5})) << "a later report does not move the map";
    EXPECT_EQ(shownMap->marker, shownMap->centre);

    h.tapText("ยืนยัน");
    // The position is reported at the tap, before the fade has begun to run; closed has to wait
    // for its end.
    EXPECT_EQ(heard, std::vector<std::string>{"confirmed 13.7563 100.5018"});
    // 250 ms is still within the closing fade and 350 ms is past it.
    h.advance(250);
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    EXPECT_FALSE(group->removed());
    h.advance(100);
    EXPECT_TRUE(group->removed());
    EXPECT_EQ(heard, (std::vector<std::string>{"confirmed 13.7563 100.5018", "closed"}));
    EXPECT_EQ(form->numChildren(), 2u) << "the form as it was";
}

TEST_F(PopupLocation, CancelAndDestroyCloseWithoutAPosition) {
    // The second round reuses the popup object, so it also shows that a closed popup can be opened
    // again.
    for (bool byButton : {true, false}) {
        heard.clear();
        auto group = open();
        if (byButton)
            h.tapText("ยกเลิก");
        else
            popup->destroy();
        h.advance(350);
        EXPECT_TRUE(group->removed()) << byButton;
        EXPECT_EQ(heard, std::vector<std::string>{"closed"}) << byButton;
    }
}

TEST_F(PopupLocation, ButtonsAndDestroyDuringTheClosingFadeDoNothingMore) {
    auto group = open();
    h.tapText("ยกเลิก");
    h.advance(100);
    // 100 ms into the fade the group is still there and its buttons can be tapped. A second
    // closing would add another line to heard, and a late Confirm would add a position.
    popup->destroy();
    h.tapText("ยืนยัน");
    h.tapText("ยกเลิก");
    h.advance(300);
    EXPECT_EQ(heard, std::vector<std::string>{"closed"});
}

TEST_F(PopupLocation, TouchesOnTheVeilOrPanelCloseTheKeyboardAndGoNoFurther) {
    open();
    field->setFocus(true);
    // This corner is on the veil, outside the panel, and the tap takes the focus from the field.
    h.tapAt(10, 10);
    EXPECT_FALSE(field->focused());
    field->setFocus(true);
    // The map is 280 wide and reaches 140 to either side of the centre, so this tap and the next
    // both land on it. They leave the focus alone and do not reach the form.
    h.tapAt(h.app().myapp.centerX + 130, h.app().myapp.centerY);
    h.tapAt(h.app().myapp.centerX, h.app().myapp.centerY);
    EXPECT_TRUE(field->focused()) << "the panel is no part of the veil";
    EXPECT_EQ(formTouches, 0);
    EXPECT_TRUE(heard.empty());
}

TEST_F(PopupLocation, CreateWhileOpenGivesTheSamePopupAndAfterClosingANewOne) {
    auto first = open();
    EXPECT_EQ(popup->create(engine::Json::object()), first);
    EXPECT_EQ(form->numChildren(), 3u);
    popup->destroy();
    h.advance(350);
    auto second = open();
    // The first group is still held here, so its address cannot be reused and the comparison of
    // pointers is reliable.
    EXPECT_NE(second, first);
    EXPECT_TRUE(h.shows("กำหนดตำแหน่งร้าน"));
}

TEST_F(PopupLocation, WorksOnWhenTheEditorDropsItsObject) {
    open();
    // The group on screen must keep what it needs for its buttons, its fade and its reports
    // without the object that opened it.
    popup.reset();
    h.tapText("ยืนยัน");
    h.advance(350);
    EXPECT_EQ(heard, (std::vector<std::string>{"confirmed 13.7500 100.5000", "closed"}));
}

TEST_F(PopupLocation, LeavingTheScreenOpenOrClosingEndsItSilently) {
    for (bool closing : {false, true}) {
        heard.clear();
        auto group = open();
        if (closing) h.tapText("ยืนยัน");
        // In the second round Confirm has already reported the position, so it is cleared away;
        // what counts is whether closed follows after the form has gone.
        heard.clear();
        form->removeSelf();
        h.advance(400);
        // With the form removed, both calls must do nothing harmful: no exception and no report.
        popup->destroy();
        EXPECT_NO_THROW(popup->create(engine::Json::object()));
        h.advance(400);
        EXPECT_TRUE(heard.empty()) << closing << ": nobody hears of a popup on a gone screen";
        makeForm();
    }
}

TEST(FourDecimals, RoundsTheReportedValueHalfAwayFromZero) {
    struct Case { double degrees; const char* text; };
    // Halves move away from zero: 13.00025 is 130002.5 ten-thousandths and gives 130003. Carries
    // run through, so 179.99995 becomes 180.0000. A value that rounds to zero loses its minus
    // sign, as -0.00004 does, while -0.00005 keeps it.
    for (auto [degrees, text] : {Case{13.75, "13.7500"}, {100.5, "100.5000"}, {0, "0.0000"}, {-0.0, "0.0000"},
                                 {100.50005, "100.5001"}, {-100.50005, "-100.5001"},
                                 // Just below the half in binary, which printf would round down.
                                 {13.00025, "13.0003"}, {13.00024999, "13.0002"}, {179.99995, "180.0000"},
                                 {-9.99996, "-10.0000"}, {0.00004, "0.0000"}, {-0.00004, "0.0000"},
                                 {-0.00005, "-0.0001"}, {1e-9, "0.0000"}, {13.756789123, "13.7568"}})
        EXPECT_EQ(orvani::fourDecimals(degrees), text) << degrees;
    // Values that are no finite number also come out as plain zero text, never as "nan" or "inf".
    EXPECT_EQ(orvani::fourDecimals(std::numeric_limits<double>::quiet_NaN()), "0.0000");
    EXPECT_EQ(orvani::fourDecimals(std::numeric_limits<double>::infinity()), "0.0000");
}

// Clipping groups: nothing outside the window is touched or counts as shown, and a native field
// shows only while it fits whole and nothing covers it.
#include "engine/query.h"
#include "engine/text_field.h"
#include "engine/widgets/toast.h"

#include "engine_fixture.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

using namespace engine;
using enum TouchPhase;

namespace {

// The ASSERT leaves only this helper, so a calling test runs on after a mismatch; the text in what
// tells which case failed.
void expectBounds(const std::optional<Bounds>& got, const std::optional<Bounds>& expected, const std::string& what) {
    ASSERT_EQ(got.has_value(), expected.has_value()) << what;
    if (!got) return;
    EXPECT_DOUBLE_EQ(got->xMin, expected->xMin) << what;
    EXPECT_DOUBLE_EQ(got->yMin, expected->yMin) << what;
    EXPECT_DOUBLE_EQ(got->xMax, expected->xMax) << what;
    EXPECT_DOUBLE_EQ(got->yMax, expected->yMax) << what;
}

// A window 200 × 100 at (20, 40) of the screen, its content scrolled up by 30.
struct ClipFixture : EngineFixture {
    // Members are built in this order: the window needs the base fixture's engine, and the content
    // needs the window as its parent.
    std::shared_ptr<Group> window = newGroup(engine.stage());
    std::shared_ptr<Group> content = newGroup(*window);

    ClipFixture() {
        window->x = 20;
        window->y = 40;
        // The clip is in the window's own coordinates. With the window at (20, 40) it leaves (20,
        // 40)–(220, 140) of the screen open.
        window->clip = Bounds{0, 0, 200, 100};
        // A point of the content lands on the screen at x + 20 and y + 40 - 30, so y + 10. The
        // expected numbers in the tests below follow from this.
        content->y = -30;
    }
    std::shared_ptr<Rect> box(Group& parent, double x, double y, double w, double h) {
        auto r = newRect(parent, x, y, w, h);
        // With both anchors at 0, x and y are the box's top left corner.
        r->anchorX = r->anchorY = 0;
        return r;
    }
};

}  // namespace

TEST_F(ClipFixture, TouchesAndWheelTurnsReachOnlyWhatIsInsideTheWindow) {
    // A page taller than the window, over a catcher that covers the screen.
    int caught = 0, onPage = 0, wheeled = 0;
    auto catcher = box(engine.stage(), 0, 0, 320, 480);
    // The catcher was added after the window and would lie over it, taking the touches meant for
    // the page.
    engine.stage().toBack(*catcher);
    // The comma expression counts only the Began of a tap and then returns true, which claims the
    // touch; a tap therefore adds one, not two.
    catcher->addTouchListener([&](const TouchEvent& e) { return caught += e.phase == Began, true; });
    auto page = box(*content, 0, 0, 300, 400);
    page->addTouchListener([&](const TouchEvent& e) { return onPage += e.phase == Began, true; });
    window->addWheelListener([&](const WheelEvent&) { return ++wheeled, true; });

    // The page covers (20, 10)–(320, 410) of the screen, so every point here lies on it and only
    // the clip decides. The bottom edge, y = 140, still counts as inside.
    struct Case { const char* what; double x, y; int onPage; };
    for (const auto& c : {Case{"inside", 100, 90, 1}, Case{"on the window's bottom edge", 100, 140, 1},
                          Case{"below the window, on the page", 100, 160, 0},
                          Case{"right of the window, on the page", 260, 90, 0},
                          Case{"above the window, where the page scrolled to", 100, 20, 0}}) {
        caught = onPage = wheeled = 0;
        tapAt(c.x, c.y);
        engine.wheel({.x = c.x, .y = c.y, .dy = 10});
        EXPECT_EQ(onPage, c.onPage) << c.what;
        // Exactly one of the two hears each tap: what the clip keeps from the page must fall
        // through to the catcher, not vanish.
        EXPECT_EQ(caught, 1 - c.onPage) << c.what;
        EXPECT_EQ(wheeled, c.onPage) << c.what;
    }
}

TEST_F(ClipFixture, VisibleBoundsAndShownWholeFollowEveryClippingAncestor) {
    // An inner window of the content at (0, 50)–(100, 150) of the content: (20, 60)–(120, 160)
    // on the screen, of which the outer window leaves (20, 60)–(120, 140) open.
    auto inner = newGroup(*content);
    inner->y = 50;
    inner->clip = Bounds{0, 0, 100, 100};

    struct Case {
        const char* what;
        Group* parent;
        double x, y, w, h;
        std::optional<Bounds> visible;
        bool whole;
    };
    // The first box, at (10, 40) of the content, lands at (30, 50) and ends at (80, 70). The one
    // that only touches the top edge covers y 20 to 40, leaving a strip of no height, which counts
    // as nothing visible. In the inner window y shifts by 60 instead of 10: the box at y = 70
    // covers 130 to 150 and the outer window cuts it at 140.
    for (const auto& c : {Case{"wholly inside", content.get(), 10, 40, 50, 20, Bounds{30, 50, 80, 70}, true},
                          Case{"on the window's edges exactly", content.get(), 0, 30, 200, 100, Bounds{20, 40, 220, 140}, true},
                          Case{"cut at the top", content.get(), 10, 20, 50, 20, Bounds{30, 40, 80, 50}, false},
                          Case{"cut at the right", content.get(), 180, 40, 50, 20, Bounds{200, 50, 220, 70}, false},
                          Case{"scrolled out above", content.get(), 10, 0, 50, 20, std::nullopt, false},
                          Case{"touching the top edge from outside", content.get(), 10, 10, 50, 20, std::nullopt, false},
                          Case{"below the window", content.get(), 10, 200, 50, 20, std::nullopt, false},
                          Case{"in both windows", inner.get(), 10, 10, 50, 20, Bounds{30, 70, 80, 90}, true},
                          Case{"in the inner window, cut by the outer", inner.get(), 10, 70, 50, 20, Bounds{30, 130, 80, 140}, false},
                          Case{"inside the outer, cut by the inner", inner.get(), 80, 10, 50, 20, Bounds{100, 70, 120, 90}, false}}) {
        auto r = box(*c.parent, c.x, c.y, c.w, c.h);
        expectBounds(visibleBounds(*r), c.visible, c.what);
        EXPECT_EQ(shownWhole(*r), c.whole) << c.what;
        EXPECT_EQ(isShown(*r, engine.content()), c.visible.has_value()) << c.what;
        r->removeSelf();
    }

    // Scaling the window scales its clip with it.
    window->xScale = window->yScale = 0.5;
    // At half size the content's offset is -15 and the box's top is 30 further down: 40 - 15 + 30
    // = 55, with a height of 10. Its width of 150 would reach x = 170, but the halved clip ends at
    // 20 + 100 = 120.
    auto r = box(*content, 0, 60, 300, 20);
    expectBounds(visibleBounds(*r), Bounds{20, 55, 120, 65}, "in a window at half size");
    EXPECT_FALSE(shownWhole(*r));
    // Hidden or removed: never shown whole.
    auto small = box(*content, 10, 40, 10, 10);
    EXPECT_TRUE(shownWhole(*small));
    // Hiding an ancestor is enough; the box's own flag is untouched.
    window->visible = false;
    EXPECT_FALSE(shownWhole(*small));
    window->visible = true;
    small->removeSelf();
    EXPECT_FALSE(shownWhole(*small));
}

TEST_F(ClipFixture, AClippedGroupsBoundsAreCutToItsWindow) {
    box(*content, 0, 0, 300, 400);
    expectBounds(window->contentBounds(), Bounds{20, 40, 220, 140}, "the window");
    expectBounds(content->contentBounds(), Bounds{20, 10, 320, 410}, "the content, uncut in itself");
    // What a group around the window covers counts the window, not what it hides.
    auto outer = Group::make();
    // Inserting takes the window off the stage. The outer group sits at the origin without scale,
    // so the expected numbers stay the same.
    outer->insert(window);
    expectBounds(outer->childBounds(), Bounds{20, 40, 220, 140}, "around the window");
    // The page now ends at 40 - 1000 + 400 = -560, far above the window's top.
    content->y = -1000;
    expectBounds(outer->childBounds(), Bounds{}, "a window showing nothing counts for nothing");
}

TEST_F(ClipFixture, AFieldCutByTheWindowIsNotAShownFieldWhileATextCutByItIs) {
    // Fields are placed by their middle. On the screen this one covers y 55 to 85 and fits; the
    // next covers 120 to 150 and is cut at 140; the third lies wholly below.
    auto whole = newTextField(*content, 100, 60, 180, 30);
    whole->placeholder = "whole";
    auto cut = newTextField(*content, 100, 125, 180, 30);
    cut->placeholder = "cut";
    auto gone = newTextField(*content, 100, 300, 180, 30);
    gone->placeholder = "gone";
    auto label = newText(*content, "label", 10, 125, {});
    label->anchorX = 0;

    const auto fields = shownTextFields(engine.stage(), engine.content());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->placeholder, "whole");
    EXPECT_TRUE(isFieldShown(*whole, engine.content()));
    EXPECT_FALSE(isFieldShown(*cut, engine.content()));
    EXPECT_EQ(findShownTexts(engine.stage(), "label", engine.content()).size(), 1u) << "half a text is still read";

    // Moves everything up by 30 more: the first field now covers y 25 to 55 and is cut at 40,
    // while the second covers 90 to 120 and fits. The answer must follow the scroll position at
    // the time of asking.
    content->y = -60;
    EXPECT_FALSE(isFieldShown(*whole, engine.content())) << "scrolled half out at the top";
    EXPECT_TRUE(isFieldShown(*cut, engine.content()));
}

// Which fields keep their native input: only those shown whole on the screen and covered by
// nothing drawn above them from outside their group; the field being edited keeps it whatever
// covers it.
TEST_F(ClipFixture, AFieldKeepsItsNativeInputOnlyWhenWholeAndUncovered) {
    const Size screen = engine.content();
    // `layer` is a group of the stage above the window, taken away after each case.
    struct Case {
        const char* what;
        std::function<void(TextField&, Group& layer)> arrange;
        bool native;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"whole in the window", [](TextField&, Group&) {}, true},
             {"cut by the window", [](TextField& f, Group&) { f.y = 120; }, false},
             {"partly below the screen's bottom edge",
              [&](TextField& f, Group&) {
                  window->clip = Bounds{0, 0, 200, 1000};
                  f.y = screen.height - 10;
              },
              false},
             {"under a toast", [&](TextField&, Group&) { showToast(engine, "บันทึกข้อมูลร้านค้าแล้ว"); }, false},
             {"under a panel drawn above it", [&](TextField&, Group& layer) { box(layer, 0, 60, 320, 30); }, false},
             {"beside a panel that only touches it",
              [&](TextField& f, Group& layer) { box(layer, 0, f.contentBounds().yMax, 320, 30); }, true},
             {"under a rectangle that paints nothing",
              [&](TextField&, Group& layer) { box(layer, 0, 0, 320, 480)->fill = Color::none(); }, true},
             {"under a hint of its own group, drawn over it",
              [&](TextField& f, Group&) { newText(*content, "รหัสผ่าน", f.x, f.y, {})->color = Color::white(); }, true},
             {"under a hidden panel", [&](TextField&, Group& layer) { box(layer, 0, 60, 320, 30)->visible = false; }, true},
             {"over a panel drawn below it",
              [&](TextField&, Group& layer) {
                  box(layer, 0, 0, 320, 480);
                  engine.stage().toBack(layer);
              },
              true},
             {"being edited under a toast",
              [&](TextField& f, Group&) {
                  f.setFocus(true);
                  showToast(engine, "บันทึกข้อมูลร้านค้าแล้ว");
              },
              true},
         }) {
        content->clear();
        window->clip = Bounds{0, 0, 200, 100};
        auto layer = newGroup(engine.stage());
        // Just inside the window's top, under where a toast shows.
        auto field = newTextBox(*content, 100, 45, 180, 30);
        field->setText("ปากซอยนิมมาน 9");
        c.arrange(*field, *layer);
        // As the scenes keep it: the overlay above everything.
        engine.stage().toFront(engine.overlay());
        const auto native = nativeTextFields(engine.stage(), screen);
        EXPECT_EQ(native.size() == 1 && native[0] == field, c.native) << c.what;
        EXPECT_TRUE(isShown(*field, screen)) << c.what << ": drawn as pixels when not native";
        layer->removeSelf();
        engine.overlay().clear();
    }
}

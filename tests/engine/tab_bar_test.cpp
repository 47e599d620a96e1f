/*
 * Checks a tab bar through what is on the stage: which picture each tab shows, the colour of its
 * label, where the selection frame lies, and which callbacks a press fires. Pictures are looked up
 * by file in the display tree, and their order there gives the tab they belong to. A press selects
 * a tab and fires the callbacks, while setSelected changes only the selection and the look. The
 * fixture builds a bar with three full-width tabs. Separate bars cover small icons and a bar that
 * is removed by its own callback.
 */
#include "engine/widgets/tab_bar.h"

#include "engine/query.h"

#include "engine_fixture.h"

#include <string>
#include <vector>

using namespace engine;
using enum TouchPhase;

namespace {

const std::filesystem::path kAssets = std::filesystem::path(ORVANI_SOURCE_DIR) / "assets";

// Every picture of that file under the group, in tree order.
std::vector<std::shared_ptr<Image>> images(const Group& group, const std::string& file) {
    std::vector<std::shared_ptr<Image>> found;
    for (const auto& child : group.children()) {
        if (child->kind() == Kind::Group) {
            // The result of a nested group is added at the group's own place, so the order stays
            // that of the tree. Callers depend on this when they take entry i as the picture of
            // tab i.
            auto inner = images(static_cast<const Group&>(*child), file);
            found.insert(found.end(), inner.begin(), inner.end());
        } else if (child->kind() == Kind::Image) {
            auto image = std::static_pointer_cast<Image>(child);
            // The full path is compared, so file must be given relative to kAssets.
            if (image->file() == kAssets / file) found.push_back(image);
        }
    }
    return found;
}

// The bar of three labelled tabs, each a full-tab picture, 40 high, 100 points down.
struct TabBarFixture : EngineFixture {
    static constexpr double kTop = 100;
    // A slot is about 106.67 wide and its tab 104.67, with one point free on either side.
    // Neighbouring tabs are therefore 2 points apart, and x = kSlot falls in the middle of that
    // gap.
    static constexpr double kSlot = 320.0 / 3;
    static constexpr double kTabWidth = kSlot - 2;
    static constexpr Color kYellow{1, 1, 0};
    const std::vector<std::string> labels{"แนะนำร้านค้า", "ร้านค้าของฉัน", "รายได้"};
    std::vector<std::string> pressed;
    TabBar bar;

    TabBarFixture() {
        TabBarSpec options{.top = kTop, .height = 40, .background = kAssets / "tabBarBg7_3.png",
                        .selectedFrame = SelectedFrame{kAssets / "tabBar_tabSelectedLeft7_3.png",
                                                       kAssets / "tabBar_tabSelectedMiddle7_3.png",
                                                       kAssets / "tabBar_tabSelectedRight7_3.png"},
                        .tabWidth = kTabWidth,
                        .onPress = [this](int index) { pressed.push_back("bar" + std::to_string(index)); }};
        for (size_t i = 0; i < labels.size(); ++i) {
            // The index is captured by value, because the callback runs long after the loop
            // variable is gone. The prefixes "tab" and "bar" tell the tab's own callback from the
            // bar's.
            options.tabs.push_back({.label = labels[i], .labelSize = 16, .labelColorSelected = kYellow,
                                 .picture = kAssets / "bg_tabbar2.png", .pictureSelected = kAssets / "link_tabbar2.png",
                                 .onPress = [this, i] { pressed.push_back("tab" + std::to_string(i)); }});
        }
        bar = newTabBar(engine, engine.stage(), std::move(options));
    }

    double tabLeft(int index) const { return kSlot * index + 1; }
    double frameLeft() { return images(*bar.group(), "tabBar_tabSelectedLeft7_3.png").at(0)->contentBounds().xMin; }
    // The frame's pictures stay in the tree while no tab is selected, so visibility is read from
    // the alpha. at(0) would throw if they were removed instead.
    bool frameShown() { return images(*bar.group(), "tabBar_tabSelectedLeft7_3.png").at(0)->effectiveAlpha() > 0; }
    // Which tabs show the selected picture and the selected label colour.
    std::vector<bool> selectedLooks() {
        std::vector<bool> looks;
        const auto normal = images(*bar.group(), "bg_tabbar2.png");
        const auto chosen = images(*bar.group(), "link_tabbar2.png");
        for (size_t i = 0; i < labels.size(); ++i) {
            // Both pictures of a tab exist at the same time and only their alpha tells which is
            // showing, so entry i of either list belongs to tab i.
            const bool on = chosen.at(i)->effectiveAlpha() > 0;
            EXPECT_NE(on, normal.at(i)->effectiveAlpha() > 0) << "tab " << i << " shows exactly one picture";
            const auto label = findShownTexts(engine.stage(), labels[i], engine.content()).at(0);
            EXPECT_EQ(label->color == kYellow, on) << "tab " << i;
            looks.push_back(on);
        }
        return looks;
    }
};

}  // namespace

TEST_F(TabBarFixture, APressSelectsTheTabAndFiresOnceWhileSetSelectedOnlyChangesTheLook) {
    EXPECT_EQ(bar.selected(), 0);
    EXPECT_EQ(selectedLooks(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(pressed.empty()) << "building the bar fires nothing";

    // One action and what it should lead to. The selection carries over from step to step, so the
    // order of the steps matters.
    struct Step {
        const char* what;
        double pressX;  // < 0: setSelected(select) instead of a press
        int select;
        int selected;
        std::vector<std::string> fired;
    };
    // A tab's own callback comes before the bar's. Pressing the selected tab fires again, and the
    // gap changes nothing. The left edge case presses at 1.5 because the first tab starts at 1.
    // Index 7 is outside the three tabs and results in -1, no selection.
    const std::vector<Step> steps{
        {"press the third tab", 300, 0, 2, {"tab2", "bar2"}},
        {"restore the second tab", -1, 1, 1, {}},
        {"press the selected tab again", 160, 0, 1, {"tab1", "bar1"}},
        {"press the gap between two tabs", kSlot, 0, 1, {}},
        {"press the first tab at its left edge", 1.5, 0, 0, {"tab0", "bar0"}},
        {"select no tab", -1, 7, -1, {}},
    };
    for (const auto& step : steps) {
        pressed.clear();
        if (step.pressX >= 0) {
            touch(Began, step.pressX, kTop + 20);
            // The finger slides 40 points to the right before it lifts, which must not matter.
            // From 300 it ends at 340, beyond the 320 wide bar, and the third tab still fires.
            // From the gap at 106.67 it ends at 146.67, over the second tab, and nothing fires.
            touch(Moved, step.pressX + 40, kTop + 25);
            touch(Ended, step.pressX + 40, kTop + 25);
        } else {
            bar.setSelected(step.select);
        }
        EXPECT_EQ(pressed, step.fired) << step.what;
        EXPECT_EQ(bar.selected(), step.selected) << step.what;
        std::vector<bool> looks(labels.size(), false);
        if (step.selected >= 0) looks[static_cast<size_t>(step.selected)] = true;
        EXPECT_EQ(selectedLooks(), looks) << step.what;
        // Without a selection the frame is hidden, and its position is then not checked.
        EXPECT_EQ(frameShown(), step.selected >= 0) << step.what;
        if (step.selected >= 0) {
            EXPECT_DOUBLE_EQ(frameLeft(), tabLeft(step.selected)) << step.what;
        }
    }
}

TEST_F(TabBarFixture, FrameEndsKeepTheirNaturalWidthAndTheMiddleStretchesAcrossTheTab) {
    // The second tab spans about 107.67 to 212.33. The end pieces take 10 points each, which
    // leaves about 84.67 for the middle one, from 117.67 to 202.33.
    bar.setSelected(1);
    const Bounds left = images(*bar.group(), "tabBar_tabSelectedLeft7_3.png").at(0)->contentBounds();
    const Bounds middle = images(*bar.group(), "tabBar_tabSelectedMiddle7_3.png").at(0)->contentBounds();
    const Bounds right = images(*bar.group(), "tabBar_tabSelectedRight7_3.png").at(0)->contentBounds();
    EXPECT_DOUBLE_EQ(left.xMin, tabLeft(1));
    EXPECT_DOUBLE_EQ(left.width(), 10) << "the pieces' natural width";
    EXPECT_DOUBLE_EQ(middle.xMin, left.xMax);
    EXPECT_DOUBLE_EQ(middle.xMax, right.xMin);
    EXPECT_DOUBLE_EQ(right.width(), 10);
    EXPECT_DOUBLE_EQ(right.xMax, tabLeft(1) + kTabWidth);
    for (const Bounds& piece : {left, middle, right}) {
        EXPECT_DOUBLE_EQ(piece.yMin, kTop);
        EXPECT_DOUBLE_EQ(piece.yMax, kTop + 40);
    }
    // The tab's picture covers the tab; the background covers the bar.
    const Bounds picture = images(*bar.group(), "link_tabbar2.png").at(1)->contentBounds();
    EXPECT_DOUBLE_EQ(picture.xMin, tabLeft(1));
    EXPECT_DOUBLE_EQ(picture.width(), kTabWidth);
    const Bounds background = images(*bar.group(), "tabBarBg7_3.png").at(0)->contentBounds();
    EXPECT_DOUBLE_EQ(background.width(), 320);
    EXPECT_DOUBLE_EQ(background.yMin, kTop);
}

TEST(TabBarIcons, SmallIconsSitCentredInEqualSlots) {
    // This test does without the fixture, whose constructor would put another bar on the stage.
    // The platform is declared before the engine that is built with it, so it is also destroyed
    // after it.
    fake::FakePlatform platform;
    Engine engine{platform, {320, 480}};
    const auto icon = [](const char* normal, const char* selected) {
        return TabSpec{.picture = kAssets / normal, .pictureSelected = kAssets / selected,
                       .pictureWidth = 28, .pictureHeight = 28};
    };
    // Two tabs share 320 points, so the slots are 160 wide with centres at 80 and 240. The bar's
    // vertical centre is 431 + 49 / 2 = 455.5.
    auto bar = newTabBar(engine, engine.stage(),
                         {.top = 431, .height = 49,
                          .tabs = {icon("menu_invite_def.png", "menu_invite_icon_act.png"),
                                   icon("menu_more_def.png", "menu_more_act.png")},
                          .selected = 1});
    struct Case { const char* file; double centreX; };
    // The second tab is selected, so the first is looked up by its normal picture and the second
    // by its selected one.
    for (auto [file, centreX] : {Case{"menu_invite_def.png", 80}, Case{"menu_more_act.png", 240}}) {
        const auto icon = images(*bar.group(), file).at(0);
        const Bounds b = icon->contentBounds();
        EXPECT_DOUBLE_EQ((b.xMin + b.xMax) / 2, centreX) << file;
        EXPECT_DOUBLE_EQ((b.yMin + b.yMax) / 2, 431 + 24.5) << file;
        EXPECT_DOUBLE_EQ(b.width(), 28) << file;
        EXPECT_GT(icon->effectiveAlpha(), 0) << file;
    }
}

TEST_F(TabBarFixture, APressThatRemovesTheBarIsSafeAndTheHandleThenDoesNothing) {
    // The fixture's bar occupies the same place and has to go first, or it would take the touches
    // meant for the new one.
    bar.group()->removeSelf();
    std::vector<std::string> got;
    // Added before the new bar, this rectangle lies beneath it and covers the screen. It hears a
    // press only where no bar takes it.
    auto below = newRect(engine.stage(), 0, 0, 320, 480);
    below->anchorX = below->anchorY = 0;
    below->addTouchListener([&](const TouchEvent& e) {
        if (e.phase == Began) got.push_back("below");
        return true;
    });
    auto sentinel = std::make_shared<int>(0);
    // Declared before it is assigned, because the callback refers to it in order to remove the
    // bar.
    TabBar area;
    area = newTabBar(engine, engine.stage(),
                     {.top = kTop, .height = 40, .tabs = {{.label = "a"}, {.label = "b"}},
                      .onPress = [&got, &area, sentinel](int index) {
                          got.push_back("pressed " + std::to_string(index));
                          area.group()->removeSelf();
                      }});
    // One reference is the local one and the other is in the stored callback. Checking for 2 first
    // makes the later 1 meaningful.
    ASSERT_EQ(sentinel.use_count(), 2);

    // x = 200 lies in the second of two 160 wide slots, hence index 1. The bar is removed within
    // its own callback, and the press must still not fall through to the rectangle below.
    touch(Began, 200, kTop + 20);
    touch(Ended, 200, kTop + 20);
    EXPECT_EQ(got, std::vector<std::string>{"pressed 1"});
    EXPECT_EQ(sentinel.use_count(), 1) << "nothing keeps the removed bar's state";
    EXPECT_FALSE(area.group());
    EXPECT_EQ(area.selected(), -1);
    // There is nothing to observe here: the call only has to return without touching the state
    // that was freed.
    area.setSelected(0);

    got.clear();
    touch(Began, 200, kTop + 20);
    EXPECT_EQ(got, std::vector<std::string>{"below"}) << "the bar's place is empty";
}

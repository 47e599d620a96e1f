/*
 * Checks the home screen's two areas, their tabs and the navigation bar that screens share. The
 * home tests start from a signed-in agent, enter home with parameters or by taps, and judge the
 * result by the texts on show and by the marked tab of the bottom and the recommendation bar. The
 * navigation bar tests build a bar directly on a launched app and measure its children, so they
 * depend on the order in which the bar holds them.
 */
#include "app/app.h"
#include "app/class/ui.h"
#include "signed_in.h"

using engine::Effect;
using testkit::AppHarness;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

struct HomeScreen : ::testing::Test {
    AppHarness h{signin::rememberedAgent()};
    void SetUp() override { signin::reachHome(h); }
    // Goes by way of the splash scene so that home is left and entered anew with these parameters,
    // even when it is already on show. Neither move has an effect to wait for; 50 ms are given to
    // each.
    void enter(engine::Json params) {
        h.app().scenes().gotoScene("view.splash");
        h.advance(50);
        h.app().scenes().gotoScene("view.home", {engine::Effect::None, 0, std::move(params)});
        h.advance(50);
    }
    bool inviteArea() { return h.shows("แนะนำร้านค้า") && h.shows("ร้านค้าของฉัน"); }
    bool settingsArea() { return h.shows("ตั้งค่า") && h.shows("ออกจากระบบ"); }
    // This heading is the first tab's label with a longer ending, so the label alone, which
    // inviteArea() looks for, does not stand for the tab's content.
    bool firstTabContent() { return h.shows("แนะนำร้านค้าใหม่"); }
};

}  // namespace

TEST_F(HomeScreen, SignInEntersTheRecommendationAreaOnItsFirstTab) {
    EXPECT_TRUE(inviteArea());
    EXPECT_TRUE(firstTabContent());
    EXPECT_FALSE(settingsArea());
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 0);
}

TEST_F(HomeScreen, ParametersChooseTheAreaAndTab) {
    // The ways back into home name the area and tab: the PIN change, the shop editor, the income
    // screens; anything else counts as the first tab.
    struct Case { engine::Json params; bool settings; bool firstTab; int bottomTab; int topTab; };
    // Tabs count from 0, and -1 means that no recommendation tab is marked, as in the settings
    // area. With "more" the page has no influence: "commissionlist" gives the same result as an
    // empty page, while with "invite" it marks tab 2.
    for (const auto& c : {Case{{{"scenes", "more"}, {"page", ""}}, true, false, 1, -1},
                          Case{{{"scenes", "more"}, {"page", "commissionlist"}}, true, false, 1, -1},
                          Case{{{"scenes", "invite"}, {"page", "invitelist"}}, false, false, 0, 1},
                          Case{{{"scenes", "invite"}, {"page", "commissionlist"}}, false, false, 0, 2},
                          Case{{{"scenes", "invite"}, {"page", "invitehome"}}, false, true, 0, 0},
                          Case{{{"scenes", "elsewhere"}, {"page", "nothing"}}, false, true, 0, 0},
                          Case{engine::Json::object(), false, true, 0, 0}}) {
        enter(c.params);
        EXPECT_EQ(settingsArea(), c.settings) << c.params.dump();
        EXPECT_EQ(inviteArea(), !c.settings) << c.params.dump();
        EXPECT_EQ(firstTabContent(), c.firstTab) << c.params.dump();
        EXPECT_EQ(h.markedTab(TabBarOf::Bottom), c.bottomTab) << c.params.dump();
        EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), c.topTab) << c.params.dump();
    }
}

TEST_F(HomeScreen, TheRecommendationAreaComesBackOnTheTabItWasEnteredWith) {
    enter({{"scenes", "invite"}, {"page", "invitelist"}});
    EXPECT_FALSE(firstTabContent());
    h.tapText("แนะนำร้านค้า");  // the first of the three tabs
    EXPECT_TRUE(firstTabContent());
    // The settings tab of the bottom bar, then the recommendation tab again.
    const double bottom = h.app().myapp.height - 20;
    // The bottom bar has two equal halves, so a quarter and three quarters of the width are the
    // middles of its tabs.
    h.tapAt(h.app().myapp.width * 0.75, bottom);
    EXPECT_TRUE(settingsArea());
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 1);
    h.tapAt(h.app().myapp.width * 0.25, bottom);
    EXPECT_TRUE(inviteArea());
    EXPECT_FALSE(firstTabContent()) << "the tab of the parameters, not the one chosen last";
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 1);
}

TEST_F(HomeScreen, ATabHoldsOneCopyOfItsContent) {
    h.tapText("ร้านค้าของฉัน");
    h.tapText("แนะนำร้านค้า");
    // The second tap falls on the tab that is already chosen; content added without removing the
    // old would show the heading twice.
    h.tapText("แนะนำร้านค้า");
    EXPECT_EQ(h.shownTexts("แนะนำร้านค้าใหม่").size(), 1u);
}

TEST_F(HomeScreen, TheRecommendButtonOpensRegistrationFromBelowAtItsFixedHeight) {
    auto label = h.shownText("แนะนำเลย!");
    ASSERT_TRUE(label);
    const auto b = label->contentBounds();
    EXPECT_NEAR((b.yMin + b.yMax) / 2, h.app().myapp.height * 0.76, 1e-6);

    h.tap(*label);
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.createshop", {}, Effect::SlideUp, 400}));
    h.advance(200);
    auto title = h.shownText("แนะนำร้านค้าใหม่");
    ASSERT_TRUE(title);
    // The title rests with its centre at 46.2, so its upper edge can lie below that line only
    // while the slide is still under way.
    EXPECT_GT(title->contentBounds().yMin, 46.2) << "halfway up from below after 200 of 400 ms";
    // 200 and 250 ms together pass the 400 ms of the slide, so the back control is in its place
    // when it is tapped.
    h.advance(250);
    h.tapAt(30, 40);  // the back control
    EXPECT_EQ(h.lastSceneChange(),
              (SceneChange{"view.home", {{"scenes", "invite"}, {"page", "invitehome"}}, Effect::SlideDown, 400}));
    h.advance(450);
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_TRUE(firstTabContent());
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 0);
}

TEST(NavigationBar, GeometryFollowsTheStatusBar) {
    struct Case { double statusBar; double top, bottom, height; };
    // A status bar of 20 points adds 20 to the height, half above and half below: the band runs
    // from -10.8 to 73.2 instead of -0.8 to 63.2. Its centre stays at 31.2, and the title's at
    // 46.2 in both cases.
    for (auto c : {Case{20, -10.8, 73.2, 84}, Case{0, -0.8, 63.2, 64}}) {
        AppHarness h(signin::rememberedAgent(c.statusBar));
        h.launch();
        auto bar = orvani::newNavigationBar(h.app(), {.title = "ตั้งค่า"});
        const auto band = bar->children().front()->contentBounds();
        EXPECT_NEAR(band.yMin, c.top, 1e-9) << c.statusBar;
        EXPECT_NEAR(band.yMax, c.bottom, 1e-9) << c.statusBar;
        EXPECT_DOUBLE_EQ(orvani::navigationBarHeight(h.app()), c.height);
        EXPECT_DOUBLE_EQ(band.width(), h.app().myapp.width);
        // The cast is not checked at run time; it relies on the title being the bar's last child,
        // which holds until a back control is added.
        auto title = std::static_pointer_cast<engine::Text>(bar->children().back());
        const auto t = title->contentBounds();
        EXPECT_NEAR((t.yMin + t.yMax) / 2, 46.2, 1e-9);
        EXPECT_EQ(title->color, engine::Color::white());
        EXPECT_TRUE(title->style().font.bold);
        EXPECT_EQ(title->style().size, 20);
    }
}

TEST(NavigationBar, AnEmptyTitleKeepsTheHeightAndAWideTitleIsNotShortened) {
    AppHarness h;
    h.launch();
    const std::string wide(200, 'W');
    for (const std::string& title : {std::string(), wide}) {
        auto bar = orvani::newNavigationBar(h.app(), {.title = title});
        // childBounds() spans the bar's children, so a title reaching above or below the band
        // would change the 84 points.
        EXPECT_DOUBLE_EQ(bar->childBounds().yMax - bar->childBounds().yMin, 84) << title.size();
        EXPECT_EQ(std::static_pointer_cast<engine::Text>(bar->children().back())->text(), title);
    }
}

TEST(NavigationBar, TheBackControlLeavesOnReleaseAndConsumesTheTouch) {
    AppHarness h;
    h.launch();
    auto bar = orvani::newNavigationBar(h.app(), {.title = "x"});
    // The bar has to be on the stage for the tap further down to reach it.
    h.engine().stage().insert(bar);
    int backs = 0;
    orvani::addBackControl(h.app(), *bar, [&] { ++backs; });
    // With the back control added, its touch area is child 2 and its arrow child 3. The area
    // reaches from -15.8 to 68.2 and is 80 wide, so the tap at 40, 40 falls inside.
    const auto area = bar->children().at(2)->contentBounds();
    EXPECT_DOUBLE_EQ(area.xMin, 0);
    EXPECT_DOUBLE_EQ(area.yMax, 68.2);
    EXPECT_DOUBLE_EQ(area.width(), 80);
    EXPECT_DOUBLE_EQ(area.height(), 84);
    const auto arrow = bar->children().at(3)->contentBounds();
    EXPECT_DOUBLE_EQ(arrow.xMin, 8);
    EXPECT_DOUBLE_EQ(arrow.yMax, 63.2);
    h.tapAt(40, 40);
    EXPECT_EQ(backs, 1);
}

/*
 * Shows one of two areas above a bottom tab bar: the recommendation area, with three tabs of its
 * own, or the settings. Switching areas discards the old group and builds a new one inside
 * `areas_`, which stays for the life of the scene. Within the recommendation area `showInviteTab`
 * replaces just the tab's content and leaves the bars standing. The `scenes` parameter picks the
 * first area and `page` the first inner tab.
 */
#include "home.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "engine/widgets/tab_bar.h"
#include "screen.h"
#include "tab_content.h"

#include <array>

namespace orvani {

namespace {

constexpr double kBottomBarHeight = 49;
constexpr double kTabsHeight = 40;

struct InviteTab {
    const char* page;
    const char* label;
    TabContent content;
};

// The position in this array is the tab's index in the bar and in `showInviteTab`, and the first
// entry is the fallback for unknown pages. The tab width in `showInvite` divides by three, so it
// has to change along with the number of entries.
constexpr std::array<InviteTab, 3> kInviteTabs = {{
    {"invitehome", "แนะนำร้านค้า", inviteHome},
    {"invitelist", "ร้านค้าของฉัน", inviteList},
    {"commissionlist", "รายได้", commissionlist},
}};

// The tab of the recommendation area that a `page` parameter names; the first for any other.
size_t inviteTabOf(const std::string& page) {
    // The comparison is by characters, as `page` is a std::string: "invitelist" gives 1, while an
    // empty or unknown name falls through to 0.
    for (size_t i = 0; i < kInviteTabs.size(); ++i)
        if (page == kInviteTabs[i].page) return i;
    return 0;
}

class Home : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override {
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        background(engine::Color::rgb255(230, 234, 237));
        // Created before the tab bar so that it lies beneath it; areas built later go into this
        // group and therefore stay under the bar too.
        areas_ = engine::newGroup(g);
        // Read before the first area is shown, because `showInvite` picks its tab by it. It is not
        // updated when a tab is pressed, so returning from the settings opens the tab the caller
        // named, not the one last viewed.
        page_ = json::text(params, "page");
        const bool more = json::text(params, "scenes") == "more";

        const auto package = [this](const std::string& name) { return app.platform.pathFor(name, engine::Folder::Package); };
        // The press handler copies `this` and `show`, since it runs long after this lambda and its
        // locals are gone.
        auto icon = [&](const char* normal, const char* selected, void (Home::*show)()) {
            return engine::TabSpec{.picture = package(normal), .pictureSelected = package(selected),
                                   .pictureWidth = 28, .pictureHeight = 28, .onPress = [this, show] { (this->*show)(); }};
        };
        engine::newTabBar(app.engine, g,
                          {.left = 0,
                           .top = my.height - kBottomBarHeight,
                           .width = my.width,
                           .height = kBottomBarHeight,
                           .background = package(my.tabBarBackgroundFile),
                           .selectedFrame = engine::SelectedFrame{package(my.tabBarLeft), package(my.tabBarMiddle),
                                                                  package(my.tabBarRight)},
                           .tabs = {icon("assets/menu_invite_def.png", "assets/menu_invite_icon_act.png", &Home::showInvite),
                                    icon("assets/menu_more_def.png", "assets/menu_more_act.png", &Home::showMore)},
                           .selected = more ? 1 : 0});
        // The same `more` sets the bar's `selected`, so the marked tab and the area shown agree.
        // Any `scenes` value but "more", such as the editor's "invite", leads to the
        // recommendation area.
        more ? showMore() : showInvite();
    }

    void showInvite() {
        clearArea();
        const MyApp& my = app.myapp;
        area_ = engine::newGroup(*areas_);
        auto bar = newNavigationBar(app, {.title = "แนะนำร้านค้า"});
        area_->insert(bar);
        const double tabsTop = bar->y + navigationBarHeight(app);
        const auto package = [this](const char* name) { return app.platform.pathFor(name, engine::Folder::Package); };

        std::vector<engine::TabSpec> tabs;
        // The index is captured by value, so each handler keeps its own tab's number after the
        // loop.
        for (size_t i = 0; i < kInviteTabs.size(); ++i) {
            tabs.push_back({.label = kInviteTabs[i].label,
                            .labelSize = 16,
                            .labelColor = engine::Color::white(),
                            .picture = package("assets/bg_tabbar2.png"),
                            .pictureSelected = package("assets/link_tabbar2.png"),
                            .onPress = [this, i] { showInviteTab(i); }});
        }
        // Each tab is 2 points narrower than a third of the bar: at a width of 330 that is 108,
        // and the three together take 324.
        engine::newTabBar(app.engine, *area_,
                          {.left = 0,
                           .top = tabsTop,
                           .width = my.width,
                           .height = kTabsHeight,
                           .background = package("assets/tabBarBg7_3.png"),
                           .selectedFrame = engine::SelectedFrame{package("assets/tabBar_tabSelectedLeft7_3.png"),
                                                                  package("assets/tabBar_tabSelectedMiddle7_3.png"),
                                                                  package("assets/tabBar_tabSelectedRight7_3.png")},
                           .tabWidth = my.width / 3 - 2,
                           .tabs = std::move(tabs),
                           .selected = static_cast<int>(inviteTabOf(page_))});
        // The tab's content starts 20 points below the bar's centre, where the bar ends; it lies
        // beneath the bars, so a picture reaching up under them stays covered.
        tabContentTop_ = tabsTop + kTabsHeight / 2 + 20;
        // Has to follow the assignment above, whose value it hands to the content: with `tabsTop`
        // at 64 that is 64 + 20 + 20 = 104.
        showInviteTab(inviteTabOf(page_));
    }

    // Needs a current `area_` and a set `tabContentTop_`, so it is called from `showInvite` or by
    // the tabs built there. The new group goes in at index 0, behind the navigation bar and the
    // tabs, before the content function fills it.
    void showInviteTab(size_t index) {
        if (tabContent_) tabContent_->removeSelf();
        tabContent_ = engine::Group::make();
        area_->insertAt(0, tabContent_);
        kInviteTabs[index].content(app, 0, tabContentTop_, *tabContent_);
    }

    void showMore() {
        clearArea();
        area_ = engine::newGroup(*areas_);
        auto bar = newNavigationBar(app, {.title = "ตั้งค่า"});
        area_->insert(bar);
        auto group = engine::Group::make();
        area_->insertAt(0, group);
        // Starts 11 points higher than the inner tabs of the other area would; the group sits
        // behind the navigation bar, which covers the overlap.
        setting(app, 0, bar->y + navigationBarHeight(app) - 11, *group);
    }

    // Removing the area takes the tab content inside it along, so that pointer is dropped as well;
    // otherwise the next `showInviteTab` would try to remove a group of the discarded area. On the
    // first call both are null.
    void clearArea() {
        if (area_) area_->removeSelf();
        area_.reset();
        tabContent_.reset();
    }

    std::shared_ptr<engine::Group> areas_;
    std::shared_ptr<engine::Group> area_;
    std::shared_ptr<engine::Group> tabContent_;
    std::string page_;
    double tabContentTop_ = 0;
};

}  // namespace

std::unique_ptr<engine::Scene> makeHome(App& app) { return std::make_unique<Home>(app); }

}  // namespace orvani

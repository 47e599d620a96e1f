// Page Down and Page Up on the home screen's long lists, as the agent reads them with the
// keyboard: every row comes wholly into view on the way down and again on the way up, and the
// list ends at its last row and its first.
#include "app/app.h"
#include "engine/query.h"
#include "income_replies.h"
#include "signed_in.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using engine::Json;
using fake::ScriptedReply;
using testkit::AppHarness;

namespace {

// The home screen's tab bar along the bottom, which no list row may hide under.
constexpr double kBottomBar = 49;

struct Phone {
    const char* name;
    int width, height;
};
const std::vector<Phone> kPhones = {{"621 × 1105", 621, 1105}, {"640 × 960", 640, 960}, {"1080 × 1920", 1080, 1920}};

testkit::HarnessOptions on(const Phone& phone) {
    testkit::HarnessOptions options = signin::rememberedAgent();
    options.pixelWidth = phone.width;
    options.pixelHeight = phone.height;
    return options;
}

// The labels wholly in view: no clip cuts them, and they are above the tab bar.
std::set<std::string> wholly(AppHarness& h, const std::vector<std::string>& labels) {
    std::set<std::string> seen;
    const double bottom = h.app().myapp.height - kBottomBar;
    for (const auto& label : labels)
        for (const auto& text : h.shownTexts(label))
            if (engine::shownWhole(*text) && text->contentBounds().yMax <= bottom) seen.insert(label);
    return seen;
}

// Presses the page key until the list stops moving; every label must have been wholly in view
// on the way, and the one that ends the list in that direction last.
void pageThrough(AppHarness& h, double pages, const std::vector<std::string>& labels, engine::Point over) {
    std::set<std::string> seen = wholly(h, labels);
    const std::string& end = pages > 0 ? labels.back() : labels.front();
    int presses = 0;
    for (; presses < 100; ++presses) {
        const std::vector<std::string> before = h.allShownTexts();
        h.engine().wheel({.x = over.x, .y = over.y, .pages = pages});
        h.advance(1000);
        const std::set<std::string> now = wholly(h, labels);
        seen.insert(now.begin(), now.end());
        if (h.allShownTexts() == before) break;
    }
    EXPECT_LT(presses, 100) << "the list never stopped";
    for (const auto& label : labels) EXPECT_TRUE(seen.count(label)) << "\"" << label << "\" never wholly in view";
    EXPECT_TRUE(wholly(h, labels).count(end)) << "the list ends at \"" << end << "\"";
}

// The periods of the demo agent: March 2567 and the 24 months before it.
std::vector<std::string> demoPeriods() {
    const char* months[] = {"มกราคม",  "กุมภาพันธ์", "มีนาคม",  "เมษายน", "พฤษภาคม",  "มิถุนายน",
                            "กรกฎาคม", "สิงหาคม",  "กันยายน", "ตุลาคม",  "พฤศจิกายน", "ธันวาคม"};
    std::vector<std::string> names;
    for (int index = 2567 * 12 + 2; names.size() < 25; --index)
        names.push_back(std::string(months[index % 12]) + " " + std::to_string(index / 12));
    return names;
}

// Forty draft shops for my shops, "ร้านที่ 1" first; their names in the list's order.
std::vector<std::string> replyFortyShops(AppHarness& h) {
    Json shops = Json::array();
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i) {
        names.push_back("ร้านที่ " + std::to_string(i));
        shops.push_back({{"shopId", i},
                         {"shopName", names.back()},
                         {"shopPictUrl", ""},
                         {"shopPict", ""},
                         {"provinceName", "จังหวัดที่ " + std::to_string(i)},
                         {"statusName", "ร่าง"},
                         {"shopStatus", 1}});
    }
    h.platform().reply("myshoplist", ScriptedReply::json({{"returnCode", "0000"}, {"returnInfo", shops}}));
    return names;
}

}  // namespace

TEST(PageKeys, TheIncomeTabShowsEveryPeriodWhollyOnTheWayDownAndUp) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        AppHarness h{on(phone)};
        signin::reachHome(h);
        Json periods = Json::array();
        std::vector<std::string> rows;
        for (const auto& name : demoPeriods()) {
            periods.push_back(income::period(std::to_string(rows.size() + 1), name, "1,300.00", "1,000.00", "300.00"));
            rows.push_back("รอบ " + name);
        }
        ASSERT_EQ(rows.at(4), "รอบ พฤศจิกายน 2566");
        h.platform().reply("commissionlist", ScriptedReply::json(income::commissionSummary(periods)));
        h.tapText("รายได้");
        h.advance(500);
        ASSERT_TRUE(h.shows(rows.front()));
        const engine::Point over{h.app().myapp.centerX, h.shownText(rows.front())->contentBounds().yMax};
        {
            SCOPED_TRACE("Page Down");
            pageThrough(h, 1, rows, over);
        }
        {
            SCOPED_TRACE("Page Up");
            pageThrough(h, -1, rows, over);
        }
    }
}

TEST(PageKeys, MyShopsShowsEveryNameWhollyOnTheWayDownAndUp) {
    for (const Phone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        AppHarness h{on(phone)};
        signin::reachHome(h);
        const std::vector<std::string> names = replyFortyShops(h);
        h.tapText("ร้านค้าของฉัน");
        h.advance(500);
        ASSERT_TRUE(h.shows(names.front()));
        const engine::Point over{h.app().myapp.centerX, h.shownText(names.front())->contentBounds().yMax};
        {
            SCOPED_TRACE("Page Down");
            pageThrough(h, 1, names, over);
        }
        {
            SCOPED_TRACE("Page Up");
            pageThrough(h, -1, names, over);
        }
    }
}

// A phone has no pointer: the key scrolls the list the screen is about, the one shown largest,
// wherever the cards above it are.
TEST(PageKeys, TheListShownLargestIsTheIncomeTabsPeriodsAndMyShopsNames) {
    AppHarness h{on(kPhones.front())};
    signin::reachHome(h);
    Json periods = Json::array();
    for (const auto& name : demoPeriods())
        periods.push_back(income::period(std::to_string(periods.size() + 1), name, "1,300.00", "1,000.00", "300.00"));
    h.platform().reply("commissionlist", ScriptedReply::json(income::commissionSummary(periods)));
    replyFortyShops(h);
    struct Tab {
        const char* tab;
        std::string firstRow;
    };
    for (const Tab& tab : {Tab{"รายได้", "รอบ " + demoPeriods().front()}, Tab{"ร้านค้าของฉัน", "ร้านที่ 1"}}) {
        SCOPED_TRACE(tab.tab);
        h.tapText(tab.tab);
        h.advance(500);
        ASSERT_TRUE(h.shows(tab.firstRow));
        const double top = h.shownText(tab.firstRow)->contentBounds().yMin;
        const auto list = engine::largestWheelTaker(h.engine().stage(), h.engine().content());
        ASSERT_TRUE(list);
        ASSERT_TRUE(h.engine().wheel({.x = list->x, .y = list->y, .pages = 1}));
        h.advance(1000);
        const auto first = h.shownTexts(tab.firstRow);
        EXPECT_TRUE(first.empty() || first.front()->contentBounds().yMin < top - h.app().myapp.height / 3)
            << "Page Down moved the list by less than a third of the screen";
        ASSERT_TRUE(h.engine().wheel({.x = list->x, .y = list->y, .pages = -1}));
        h.advance(1000);
        ASSERT_TRUE(h.shows(tab.firstRow));
        EXPECT_NEAR(h.shownText(tab.firstRow)->contentBounds().yMin, top, 0.5) << "Page Up brought it back";
    }
}

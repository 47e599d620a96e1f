/*
 * Drives the income tab of the home screen: its three summary cards, the list of periods below
 * them and the screens they lead to. A test scripts a reply to "commissionlist", opens the tab and
 * moves the clock on; then it checks the texts, colours and positions shown, or taps a link or row
 * and compares the recorded scene change. Several tests open the tab repeatedly in one app, and
 * first tap another tab so that opening it sends a new request. The replies come from the income
 * helpers, which the detail screen's tests use as well.
 */
#include "income_replies.h"

using engine::Color;
using engine::Effect;
using engine::Json;
using fake::ScriptedReply;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

// Adds a sample reply and a way to tell a card's title from the equal label in a row. In the
// sample the period ids are "3", 2 and "1", a mix of texts and a number, so that a test can see
// whether an id keeps its type on its way to the next screen.
struct IncomeTab : income::OnHome {
    // A card's title: the row labels below say the same.
    std::shared_ptr<engine::Text> topmost(std::string_view text) {
        // The text has to be on screen: with nothing found there is no smallest element, and the
        // dereference would be undefined.
        auto found = h.shownTexts(text);
        return *std::min_element(found.begin(), found.end(), [](const auto& a, const auto& b) {
            return a->contentBounds().yMin < b->contentBounds().yMin;
        });
    }
    Json threePeriods() {
        return income::commissionSummary({income::period("3", "มีนาคม 2567", "1,300.00", "1,000.00", "310.00"),
                                          income::period(2, "กุมภาพันธ์ 2567"), income::period("1", "มกราคม 2567")});
    }
};

}  // namespace

TEST_F(IncomeTab, ShowsTheThreeCardsAndOneRowPerPeriodInReplyOrder) {
    openIncomeTab(ScriptedReply::json(threePeriods(), 100));
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 2);
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    const auto request = h.platform().lastRequestTo("commissionlist");
    ASSERT_TRUE(request);
    EXPECT_EQ(*request->json, (Json{{"memid", 77}, {"token", "tok-123"}}));
    // The reply is 100 ms away at this point, so the tab must be empty, and without an activity
    // indicator.
    EXPECT_FALSE(h.shows("ทั้งหมด")) << "nothing before the reply";

    h.advance(100);
    const std::vector<std::string> titles = {"ทั้งหมด", "ค่าคอมฯ ที่ได้รับ", "ร้านค้าค้างจ่าย"};
    const std::vector<std::string> values = {"4500.00", "3000.00", "1500.00"};
    const std::vector<Color> colours = {Color::black(), Color::rgb255(0x00, 0xA7, 0x14),
                                        Color::rgb255(0xFC, 0x12, 0x12)};
    // Starts below zero so that the first card passes the same comparison as the others; after
    // that each title must begin to the right of where the previous one ended.
    double previous = -1;
    for (size_t i = 0; i < titles.size(); ++i) {
        auto title = topmost(titles[i]);
        // A card shows the bare amount and a row adds the unit, so a lookup of "4500.00" finds the
        // card and not a row.
        auto value = h.shownText(values[i]);
        ASSERT_TRUE(value);
        EXPECT_GT(title->contentBounds().xMin, previous) << "cards left to right";
        EXPECT_NEAR(value->contentBounds().xMax, title->contentBounds().xMax, 1e-9) << "right-aligned";
        EXPECT_GT(value->contentBounds().yMin, title->contentBounds().yMax - 1e-9);
        EXPECT_TRUE(value->style().font.bold);
        EXPECT_EQ(value->color, colours[i]);
        previous = title->contentBounds().xMax;
    }
    EXPECT_EQ(h.shownTexts("รายละเอียด >").size(), 2u) << "the first card has no link";

    EXPECT_EQ(shownStartingWith("รอบ "),
              (std::vector<std::string>{"รอบ มีนาคม 2567", "รอบ กุมภาพันธ์ 2567", "รอบ มกราคม 2567"}));
    auto first = h.shownText("รอบ มีนาคม 2567");
    auto second = h.shownText("รอบ กุมภาพันธ์ 2567");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->style().font.bold);
    EXPECT_NEAR(second->contentBounds().yMin - first->contentBounds().yMin, 120, 1e-9) << "rows of 120 points";
    for (const auto& [text, colour] : std::vector<std::pair<std::string, Color>>{
             {"1,300.00  บาท", colours[0]}, {"1,000.00  บาท", colours[1]}, {"310.00  บาท", colours[2]}}) {
        auto amount = h.shownText(text);
        ASSERT_TRUE(amount) << text;
        EXPECT_EQ(amount->color, colour) << text;
    }
    EXPECT_NEAR(h.shownText("1,300.00  บาท")->contentBounds().xMax, h.shownText("310.00  บาท")->contentBounds().xMax,
                1e-9)
        << "the values of a row share their right edge";
    EXPECT_EQ(h.shownTexts(">").size(), 3u);
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(IncomeTab, TheCardsAndTheTableKeepToTheirPlaces) {
    openIncomeTab(ScriptedReply::json(threePeriods()));
    h.advance(1);
    const auto& my = h.app().myapp;
    // The home screen's bars end at 124 points on this phone; the cards begin 10 points above that.
    auto value = h.shownText("4500.00");
    ASSERT_TRUE(value);
    // A card takes a third of the width less 10, starts 5 from the left and keeps 5 free inside
    // its right edge. With a width of 300, for example, it spans 5 to 95 and its value ends at 90.
    EXPECT_NEAR(value->contentBounds().xMax, 5 + (my.width / 3 - 10) - 5, 1e-9);
    auto row = h.shownText("รอบ มีนาคม 2567");
    ASSERT_TRUE(row);
    // Adds up from the top: the cards start at 124 - 10 = 114 and are 100 high, which ends them at
    // 214; after a gap of 10 the table begins at 224, and the row's text stands 10 lower, at 234.
    EXPECT_NEAR(row->contentBounds().yMin, 124 - 10 + 100 + 10 + 10, 1e-9) << "the table starts 10 under the cards";
    EXPECT_NEAR(row->contentBounds().xMin, 5 + 10, 1e-9);
    EXPECT_NEAR(h.shownTexts(">").front()->contentBounds().xMax, my.width - 5 - 10, 1e-9);
}

// One value fills the three cards and the three amounts of the single row, so each form must
// appear exactly three times. Nothing is reformatted: 1500 gets no decimals, "1,500.00" keeps its
// comma and "12abc" is not cut down to its digits.
TEST_F(IncomeTab, AmountsAreShownTheWayTheyWereSent) {
    struct Case {
        Json sent;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {1500, "1500"},         {1500.5, "1500.5"}, {"1,500.00", "1,500.00"}, {"1500.00", "1500.00"}, {-250, "-250"},
        {"-250.50", "-250.50"}, {"", ""},           {"ไม่ทราบ", "ไม่ทราบ"},     {"12abc", "12abc"}};
    for (const Case& c : cases) {
        // Moves to a different tab first, so that opening the income tab is a real change and
        // fetches the reply scripted for this case.
        h.tapText("แนะนำร้านค้า");
        openIncomeTab(ScriptedReply::json(
            income::commissionSummary({income::period("1", "ม.ค.", c.sent, c.sent, c.sent)}, c.sent, c.sent, c.sent)));
        h.advance(1);
        EXPECT_EQ(h.shownTexts(c.shown + "  บาท").size(), 3u) << c.sent.dump();
        // An empty amount leaves no text on a card to look for, so in that case only the rows,
        // where the unit remains, are counted.
        if (!c.shown.empty()) EXPECT_EQ(h.shownTexts(c.shown).size(), 3u) << c.sent.dump() << ": the three cards";
        EXPECT_TRUE(h.platform().alerts().empty()) << c.sent.dump();
    }
}

TEST_F(IncomeTab, NoDataIsTheFaintMessageOnAWhitePanelWithoutCards) {
    openIncomeTab(ScriptedReply::json(income::noData("ไม่พบข้อมูลค่าคอมมิชชั่น")));
    h.advance(1);
    expectFaintMessage("ไม่พบข้อมูลค่าคอมมิชชั่น", 16);
    EXPECT_FALSE(h.shows("ทั้งหมด"));
    EXPECT_FALSE(h.shows("รายละเอียด >"));
    EXPECT_TRUE(h.platform().alerts().empty());
    const auto& my = h.app().myapp;
    // The cards are white too, so exactly one white rectangle means that the panel is there and
    // the cards are not.
    const auto panels = shownRects(Color::white());
    ASSERT_EQ(panels.size(), 1u) << "the panel, and no cards";
    EXPECT_NEAR(panels[0].xMin, 10, 1e-9);
    EXPECT_NEAR(panels[0].xMax, my.width - 10, 1e-9);
    EXPECT_NEAR(panels[0].yMin, 124 - 10, 1e-9) << "from 10 points above the tab's top";
    EXPECT_NEAR(panels[0].yMax, my.height - 50, 1e-9);
}

TEST_F(IncomeTab, ARefusalIsANoticeAndATransportFailureOnlyTheClientsAlert) {
    for (const income::Failure& c : income::failures()) {
        // Alerts from earlier failures stay in the record, so each pass counts from here.
        const size_t before = h.platform().alerts().size();
        h.tapText("แนะนำร้านค้า");
        openIncomeTab(c.reply);
        h.advance(1);
        expectTheAlertOf(c, before);
        EXPECT_FALSE(h.shows("ทั้งหมด")) << "the tab stays empty";
        EXPECT_TRUE(shownStartingWith("รอบ ").empty());
    }
}

// Sends the three kinds of reply to a tab that has been left: rows, an alert or the faint message
// would show that one was still handled.
TEST_F(IncomeTab, AReplyAfterTheTabWasLeftDoesNothing) {
    for (const Json& reply : {threePeriods(), income::refusal("x"), income::noData("ไม่พบข้อมูล")}) {
        openIncomeTab(ScriptedReply::json(reply, 500));
        // The shop list answers only after 2000 ms, well beyond the 600 ms run here, while the
        // income reply is due at 500. Whatever appears in that time can therefore not come from
        // the shop list.
        h.platform().reply("myshoplist", ScriptedReply::json(income::noData("ไม่มีร้าน"), 2000));
        h.tapText("ร้านค้าของฉัน");
        h.advance(600);
        EXPECT_TRUE(h.platform().alerts().empty()) << reply.dump();
        EXPECT_FALSE(h.shows("ทั้งหมด")) << reply.dump();
        EXPECT_FALSE(h.shows("ไม่พบข้อมูล")) << reply.dump();
        EXPECT_TRUE(shownStartingWith("รอบ ").empty()) << reply.dump();
        h.tapText("แนะนำร้านค้า");
    }
}

// The links count from the left and the first card has none, so link 0 belongs to the second card
// with "3000.00" and link 1 to the third with "1500.00". Each value must go along unchanged as a
// parameter of the scene it opens.
TEST_F(IncomeTab, TheLinksOpenPaymentsAndOutstandingWithTheCardsValue) {
    struct Case {
        size_t link;
        SceneChange change;
    };
    for (const Case& c :
         {Case{0, {"view.paymentlist", {{"scenes", "home"}, {"commissionValue", "3000.00"}}, Effect::SlideLeft, 200}},
          Case{1,
               {"view.outstandinglist",
                {{"scenes", "home"}, {"commissionValue", "1500.00"}},
                Effect::SlideLeft,
                200}}}) {
        h.platform().replyAlways("paymentlist", ScriptedReply::json(income::noData("-")));
        h.platform().replyAlways("outstandinglist", ScriptedReply::json(income::noData("-")));
        openIncomeTab(ScriptedReply::json(threePeriods()));
        h.advance(1);
        h.tap(*leftToRight("รายละเอียด >").at(c.link));
        EXPECT_EQ(h.lastSceneChange(), c.change);
        settle();
        EXPECT_EQ(h.scene(), c.change.scene);
        // Goes straight back to the home screen without a transition, so that the next case starts
        // there and opens the income tab afresh.
        h.app().scenes().gotoScene("view.home", {Effect::None, 0, {{"scenes", "invite"}}});
        h.advance(50);
    }
}

TEST_F(IncomeTab, ANumberOnTheCardTravelsAsANumberAndTheFirstCardLeadsNowhere) {
    // An empty period list keeps the rows out, and with them their labels that repeat the card
    // titles; the lookups by title below can then only hit the cards.
    openIncomeTab(ScriptedReply::json(income::commissionSummary(Json::array(), 4500, 3000.5, 1500)));
    h.advance(1);
    const size_t before = h.sceneChanges().size();
    h.tap(*h.shownText("4500"));
    h.tap(*h.shownText("ทั้งหมด"));
    EXPECT_EQ(h.sceneChanges().size(), before);
    h.tap(*leftToRight("รายละเอียด >").front());
    // The comparison tells 3000.5 from "3000.5", so it fails if the card passes on the text it
    // displays and not the value it was sent.
    EXPECT_EQ(h.lastSceneChange()->params, (Json{{"scenes", "home"}, {"commissionValue", 3000.5}}));
}

TEST_F(IncomeTab, ReleasingAPeriodOpensItsDetailSlowlyAndADragOpensNothing) {
    h.platform().replyAlways("commissiondetail", ScriptedReply::json(income::noData("-")));
    openIncomeTab(ScriptedReply::json(threePeriods()));
    h.advance(1);
    const size_t before = h.sceneChanges().size();
    auto row = h.shownText("รอบ กุมภาพันธ์ 2567");
    ASSERT_TRUE(row);
    const auto b = row->contentBounds();
    // Starts on the row and moves 60 points up before the release. The finger does go down on a
    // period, so this shows that a release opens it only when it ends a tap.
    h.drag({b.xMin, b.yMin}, {b.xMin, b.yMin - 60});
    EXPECT_EQ(h.sceneChanges().size(), before) << "a drag scrolls";
    // Gives any scrolling left over from the drag time to end before the row is looked up again at
    // its new place.
    h.advance(1000);

    h.tap(*h.shownText("รอบ กุมภาพันธ์ 2567"));
    EXPECT_EQ(h.lastSceneChange(),
              (SceneChange{
                  "view.commissiondetail", {{"period", 2}, {"periodName", "กุมภาพันธ์ 2567"}}, Effect::SlideLeft, 400}));
    // The new screen is already the current scene while the slide still runs. 250 ms fall within
    // the 400 of the transition and 250 + 200 = 450 lie past them, so a slide of 200 ms, as the
    // card links use, would fail here.
    h.advance(250);
    EXPECT_EQ(h.scene(), "view.commissiondetail");
    EXPECT_TRUE(h.engine().scenes().busy()) << "still sliding after 250 of 400 ms";
    h.advance(200);
    EXPECT_FALSE(h.engine().scenes().busy());
}

// The cards do not depend on the list: whether it is missing, empty or a text, they are shown and
// there are simply no rows. Entries that are not objects are skipped one by one, so null, 4 and
// "x" followed by a real period still give one row.
TEST_F(IncomeTab, AMissingOrBadPeriodListGivesTheCardsAndNoRows) {
    struct Case {
        const char* what;
        Json reply;
        size_t rows;
    };
    Json noList = income::commissionSummary(Json());
    // Takes the key out altogether, since a reply without the list is a different case from one
    // whose list is null.
    noList["returnInfo"][0].erase("commissionDetail");
    for (const Case& c :
         {Case{"no list", noList, 0}, Case{"an empty list", income::commissionSummary(Json::array()), 0},
          Case{"a text", income::commissionSummary("periods"), 0},
          Case{"things that are no record",
               income::commissionSummary({nullptr, 4, "x", income::period("9", "ธันวาคม 2566")}), 1},
          Case{"one record for a list", income::success(Json{{"totalAll", "1"}}), 0}}) {
        h.tapText("แนะนำร้านค้า");
        openIncomeTab(ScriptedReply::json(c.reply));
        h.advance(1);
        EXPECT_TRUE(h.shows("ทั้งหมด")) << c.what;
        EXPECT_EQ(shownStartingWith("รอบ ").size(), c.rows) << c.what;
        EXPECT_TRUE(h.platform().alerts().empty()) << c.what;
    }
}

TEST_F(IncomeTab, ManyPeriodsCostOnlyTheRowsInView) {
    Json periods = Json::array();
    for (int i = 1; i <= 5000; ++i) periods.push_back(income::period(i, "งวดที่ " + std::to_string(i)));
    openIncomeTab(ScriptedReply::json(income::commissionSummary(periods)));
    h.advance(1);
    // Counted once the first rows are up, as the measure for the end. Ten drags of 300 points move
    // about 3000, or 25 rows of 120, so rows that were kept after leaving the view would exceed
    // the margin of 20 objects.
    const size_t objects = liveObjects();
    EXPECT_EQ(shownStartingWith("รอบ งวดที่ ").front(), "รอบ งวดที่ 1");
    EXPECT_LE(shownStartingWith("รอบ งวดที่ ").size(), 4u);
    for (int i = 0; i < 10; ++i) h.drag({160, 450}, {160, 150});
    EXPECT_FALSE(h.shows("รอบ งวดที่ 1"));
    EXPECT_LE(shownStartingWith("รอบ งวดที่ ").size(), 4u);
    EXPECT_LE(liveObjects(), objects + 20) << "scrolling makes no more objects than a screen of rows";
}

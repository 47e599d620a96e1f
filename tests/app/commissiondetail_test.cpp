#include "income_replies.h"

using engine::Color;
using engine::Effect;
using engine::Json;
using fake::ScriptedReply;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

// Adds to the home fixture a reply of two days with two sales and one, a way into the screen, and
// a way to compare vertical positions.
struct CommissionDetail : income::OnHome {
    Json twoDays() {
        return income::success(
            {income::day("12 มี.ค. 2567", {income::sale("ข้าวซอยแม่ศรี", "11:45 น.", "12,500.00", "625.00"),
                                          income::sale("บ้านกาแฟนิมมาน", "12:20 น.", "8,600.00", "430.00")}),
             income::day("14 มี.ค. 2567", {income::sale("ของฝากเมืองขอนแก่น", "09:10 น.", "4,500.00", "225.00")})});
    }
    // The 500 ms cover the screen's own wait before it sends the request. The tests that use this
    // run the clock 1 ms further before they look at the screen.
    void open(const ScriptedReply& reply, Json params = {{"period", "3"}, {"periodName", "มีนาคม 2567"}}) {
        enter("view.commissiondetail", std::move(params), "commissiondetail", reply);
        h.advance(500);
    }
    // The top of each shown text, in the order given.
    std::vector<double> topsOf(const std::vector<std::string>& texts) {
        // A text that is not shown is skipped and leaves no gap, so the result can be shorter than
        // the input. Check its size before using an index, or the positions belong to other texts
        // than expected.
        std::vector<double> tops;
        for (const auto& text : texts)
            if (auto shown = h.shownText(text)) tops.push_back(shown->contentBounds().yMin);
        return tops;
    }
};

}  // namespace

TEST_F(CommissionDetail, FromAPeriodRowTheDetailAsksHalfASecondLaterUnderTheIndicator) {
    // The period is the number 3 here, and it must still be a number in the scene's parameters and
    // in the request. The other tests enter with the text "3".
    openIncomeTab(ScriptedReply::json(income::commissionSummary({income::period(3, "มีนาคม 2567")})));
    h.advance(1);
    h.platform().reply("commissiondetail", ScriptedReply::json(twoDays(), 300));
    h.tap(*h.shownText("รอบ มีนาคม 2567"));
    const double entered = h.platform().now();
    EXPECT_EQ(
        h.lastSceneChange(),
        (SceneChange{"view.commissiondetail", {{"period", 3}, {"periodName", "มีนาคม 2567"}}, Effect::SlideLeft, 400}));

    // Stops at 480 ms, just short of the wait, to show that neither the request nor the indicator
    // comes early. The next 40 ms reach 520, which leaves room for the frame of up to 17 ms in
    // which the request goes out.
    h.advance(480);
    EXPECT_TRUE(h.shows("มีนาคม 2567")) << "the period's name is the title";
    EXPECT_FALSE(h.platform().lastRequestTo("commissiondetail"));
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    h.advance(40);
    const auto request = h.platform().lastRequestTo("commissiondetail");
    ASSERT_TRUE(request);
    EXPECT_NEAR(request->time - entered, 500, 17) << "500 ms after the screen was built, at its first frame";
    EXPECT_EQ(*request->json, (Json{{"memid", 77}, {"token", "tok-123"}, {"period", 3}}));
    EXPECT_TRUE(h.platform().activityIndicatorShown());

    // The request left at 517 ms at the latest and its reply takes 300 ms, so it is in by 817; the
    // clock now stands at 820.
    h.advance(300);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_EQ(shownStartingWith("ชำระ "),
              (std::vector<std::string>{"ชำระ 12,500.00  บาท", "ชำระ 8,600.00  บาท", "ชำระ 4,500.00  บาท"}));
    EXPECT_EQ(shownStartingWith("คอมมิชชั่น  "),
              (std::vector<std::string>{"คอมมิชชั่น  625.00  บาท", "คอมมิชชั่น  430.00  บาท", "คอมมิชชั่น  225.00  บาท"}));
    // A header of 40 points, then the day's transactions of 70 each; the second day after them.
    const auto tops = topsOf({"12 มี.ค. 2567", "ชำระ 12,500.00  บาท", "ชำระ 8,600.00  บาท", "14 มี.ค. 2567",
                              "ชำระ 4,500.00  บาท"});
    ASSERT_EQ(tops.size(), 5u);
    // Distances are measured between amounts because they sit at the same height within their
    // rows. From the first amount to the last lie two rows of 70 and the second day's header of
    // 40, 180 points together. Header texts have another offset, so for them only the order is
    // checked.
    EXPECT_NEAR(tops[2] - tops[1], 70, 1e-9);
    EXPECT_GT(tops[1], tops[0]);
    EXPECT_GT(tops[3], tops[2]);
    EXPECT_GT(tops[4], tops[3]);
    EXPECT_NEAR(tops[4] - tops[1], 70 + 70 + 40, 1e-9);
    EXPECT_TRUE(h.shownText("12 มี.ค. 2567")->style().font.bold);
    EXPECT_TRUE(h.shownText("ข้าวซอยแม่ศรี")->style().font.bold);
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(CommissionDetail, ATransactionRowShowsTheShopIconTheClockAndTheAmountsAtTheRight) {
    open(ScriptedReply::json(twoDays()));
    h.advance(1);
    const auto icons = h.shownImages("shop-icon.png");
    ASSERT_EQ(icons.size(), 3u) << "the shop placeholder stays: the row names no picture";
    EXPECT_NEAR(icons.front()->contentBounds().width(), 45, 1e-9) << "60 points drawn at 75 %";
    EXPECT_TRUE(h.shownImages("ring.png").empty());
    EXPECT_EQ(h.shownImages("clock_icon.png").size(), 3u);

    auto name = h.shownText("ข้าวซอยแม่ศรี");
    auto time = h.shownText("11:45 น.");
    auto paid = h.shownText("ชำระ 12,500.00  บาท");
    auto earned = h.shownText("คอมมิชชั่น  625.00  บาท");
    ASSERT_TRUE(name && time && paid && earned);
    const auto icon = icons.front()->contentBounds();
    const auto clock = h.shownImages("clock_icon.png").front()->contentBounds();
    EXPECT_LT(icon.xMax, name->contentBounds().xMin);
    // The small allowance lets two boxes touch: equal edges can differ by a rounding error, and a
    // strict comparison would then fail at random.
    EXPECT_GT(time->contentBounds().yMin, name->contentBounds().yMax - 1e-9) << "the time under the name";
    EXPECT_NEAR(clock.width(), 15, 1e-9);
    EXPECT_LT(clock.xMax, time->contentBounds().xMin);
    EXPECT_NEAR(paid->contentBounds().xMax, earned->contentBounds().xMax, 1e-9) << "right-aligned";
    EXPECT_NEAR(paid->contentBounds().xMax, h.app().myapp.width - 10 - 10, 1e-9);
    EXPECT_GT(earned->contentBounds().yMin, paid->contentBounds().yMax - 1e-9);
    EXPECT_EQ(earned->color, Color::rgb255(0x00, 0xA7, 0x14)) << "commission earned is green";
}

TEST_F(CommissionDetail, TheRowsTakeNoTapsAndTheBackControlLandsOnTheIncomeTab) {
    open(ScriptedReply::json(twoDays()));
    h.advance(1);
    // The log of scene changes is compared by length, since entering the screen has already added
    // to it.
    const size_t before = h.sceneChanges().size();
    h.tap(*h.shownText("ข้าวซอยแม่ศรี"));
    h.tap(*h.shownText("14 มี.ค. 2567"));
    EXPECT_EQ(h.sceneChanges().size(), before);

    // The reply for the income tab is scripted before the tap, because going back makes that tab
    // ask for its figures anew.
    h.platform().reply("commissionlist", ScriptedReply::json(income::commissionSummary(Json::array())));
    h.tapAt(30, 40);
    EXPECT_EQ(h.lastSceneChange(), income::backToIncomeTab());
    settle();
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 2);
    EXPECT_EQ(h.platform().requestsTo("commissionlist").size(), 1u) << "the tab fetches its figures again";
    EXPECT_TRUE(h.shows("ทั้งหมด"));
}

TEST_F(CommissionDetail, NoDataIsTheFaintMessageAndNoRows) {
    open(ScriptedReply::json(income::noData("ไม่พบรายการในรอบนี้")));
    h.advance(1);
    expectFaintMessage("ไม่พบรายการในรอบนี้", 16);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(shownStartingWith("ชำระ ").empty());
    EXPECT_TRUE(h.platform().alerts().empty());
}

// The failures run one after another in the same app, so alerts pile up; the count taken before
// each one lets the check find what this failure added.
TEST_F(CommissionDetail, FailuresHideTheIndicatorAndLeaveTheListEmpty) {
    for (const income::Failure& c : income::failures()) {
        const size_t before = h.platform().alerts().size();
        open(c.reply);
        h.advance(1);
        EXPECT_FALSE(h.platform().activityIndicatorShown()) << c.message;
        expectTheAlertOf(c, before);
        EXPECT_TRUE(shownStartingWith("ชำระ ").empty());
    }
}

TEST_F(CommissionDetail, LeavingBeforeTheRequestSendsNothingAndLeavingDuringItTakesTheIndicatorDown) {
    // Each way back lands on the income tab, which sends its request again, so this reply has to
    // serve more than once.
    h.platform().replyAlways("commissionlist", ScriptedReply::json(income::commissionSummary(Json::array())));
    enter("view.commissiondetail", {{"period", "3"}, {"periodName", "มีนาคม 2567"}}, "commissiondetail",
          ScriptedReply::json(twoDays(), 1000));
    // Leaves at 300 ms, before the request is due, and then runs well past the 500 ms mark. This
    // part has to come before the loop: the loop sends real requests, and after them lastRequestTo
    // would find one.
    h.advance(300);
    h.tapAt(30, 40);
    h.advance(1000);
    EXPECT_FALSE(h.platform().lastRequestTo("commissiondetail")) << "left within 500 ms";
    EXPECT_FALSE(h.platform().activityIndicatorShown());

    // Success, refusal and no data would each leave a different trace if a late reply still
    // reached the screen: rows, an alert or the faint message. The three checks at the end of the
    // pass look for one each.
    for (const Json& reply : {twoDays(), income::refusal("x"), income::noData("ไม่พบรายการ")}) {
        enter("view.commissiondetail", {{"period", "3"}, {"periodName", "มีนาคม 2567"}}, "commissiondetail",
              ScriptedReply::json(reply, 1000));
        // At 600 ms the request is out, since it left by about 517, and its reply is still about
        // 900 ms away. That places the tap on the back control in the middle of the request.
        h.advance(600);
        ASSERT_TRUE(h.platform().activityIndicatorShown());
        h.tapAt(30, 40);
        EXPECT_FALSE(h.platform().activityIndicatorShown()) << "the indicator leaves with the screen";
        settle();
        // Another screen's work puts the indicator up; the late reply must not take it down.
        h.platform().setActivityIndicator(true);
        h.advance(1000);
        EXPECT_TRUE(h.platform().activityIndicatorShown()) << reply.dump();
        // Cleared by hand so that the next pass starts without the indicator; otherwise its
        // assertion could pass on this leftover and not on what the screen did.
        h.platform().setActivityIndicator(false);
        EXPECT_TRUE(h.platform().alerts().empty()) << reply.dump();
        EXPECT_TRUE(shownStartingWith("ชำระ ").empty()) << reply.dump();
        EXPECT_FALSE(h.shows("ไม่พบรายการ")) << reply.dump();
        EXPECT_EQ(h.scene(), "view.home");
    }
}

// Numbers are written out without separators or added decimals, so 12500 stays "12500", and texts
// pass through unchanged even if they are no amount. Null and an object give an empty text, which
// leaves the label and the unit standing with nothing between them.
TEST_F(CommissionDetail, AmountsAndTextsAreShownTheWayTheyWereSent) {
    struct Case {
        Json sent;
        std::string shown;
    };
    const std::vector<Case> cases = {{12500, "12500"},   {12500.25, "12500.25"}, {"12,500.00", "12,500.00"},
                                     {-625, "-625"},     {"-625.00", "-625.00"}, {"", ""},
                                     {"ไม่ระบุ", "ไม่ระบุ"}, {Json(), ""},           {Json::object(), ""}};
    for (const Case& c : cases) {
        open(ScriptedReply::json(
            income::success({income::day("01 มี.ค. 2567", {income::sale("ร้าน", "10:00 น.", c.sent, c.sent)})})));
        h.advance(1);
        EXPECT_TRUE(h.shows("ชำระ " + c.shown + "  บาท")) << c.sent.dump();
        EXPECT_TRUE(h.shows("คอมมิชชั่น  " + c.shown + "  บาท")) << c.sent.dump();
        EXPECT_TRUE(h.platform().alerts().empty()) << c.sent.dump();
    }
}

// Entries that are not objects are dropped, both among the days and among the sales, while an
// empty object counts as a sale with blank fields. So the list null, 5 and a day holding null, "x"
// and {} gives one header and one sale. A day without usable sales keeps its header, and a single
// day in place of the list is taken as a list of one.
TEST_F(CommissionDetail, EmptyDaysAndBadRecordsNeverBreakTheList) {
    struct Case {
        const char* what;
        Json info;
        size_t headers;
        size_t sales;
    };
    const std::vector<Case> cases = {
        {"a day without transactions", {income::day("02 มี.ค. 2567", Json::array())}, 1, 0},
        {"a day whose list is missing", {{{"date", "03 มี.ค. 2567"}}}, 1, 0},
        {"a day whose list is a text", {income::day("04 มี.ค. 2567", "none")}, 1, 0},
        {"one day for a list", income::day("05 มี.ค. 2567", {income::sale("ร้าน", "10:00 น.", "1.00", "0.05")}), 1, 1},
        {"things that are no record", {nullptr, 5, income::day("06 มี.ค. 2567", {nullptr, "x", Json::object()})}, 1, 1},
        {"no list at all", Json(), 0, 0},
    };
    for (const Case& c : cases) {
        Json reply = income::success(c.info);
        // For the null case the key itself is removed, so that the reply has no list at all and
        // not a list that is null.
        if (c.info.is_null()) reply.erase("returnInfo");
        open(ScriptedReply::json(reply));
        h.advance(1);
        EXPECT_EQ(h.shownImages("clock_icon.png").size(), c.sales) << c.what;
        EXPECT_EQ(shownStartingWith("ชำระ ").size(), c.sales) << c.what;
        size_t headers = 0;
        // Headers are recognised by the abbreviated month in their dates. The screen's title
        // spells the month out, so it is not counted. Each match adds one, as true converts to 1.
        for (const auto& text : h.allShownTexts()) headers += text.find(" มี.ค. 2567") != std::string::npos;
        EXPECT_EQ(headers, c.headers) << c.what;
        EXPECT_TRUE(h.platform().alerts().empty()) << c.what;
    }
}

TEST_F(CommissionDetail, ALongShopNameKeepsToTwoLinesBesideTheAmountsWithTheTimeUnderIt) {
    const std::string longName = "ร้านก๋วยเตี๋ยวเรือน้ำตกสูตรโบราณป้าแดงริมคลองแสนแสบสาขาประตูน้ำตรงข้ามตลาด";
    open(ScriptedReply::json(
        income::success({income::day("07 มี.ค. 2567", {income::sale(longName, "10:00 น.", "1,234,567.89", "61,728.39"),
                                                        income::sale("ร้านถัดไป", "11:00 น.", "1.00", "0.05")})})));
    h.advance(1);
    auto name = h.shownText(longName);
    ASSERT_TRUE(name) << "the name is kept whole; the platform cuts what it shows with \"…\"";
    EXPECT_EQ(name->style().maxLines, 2);
    auto paid = h.shownText("ชำระ 1,234,567.89  บาท");
    auto time = h.shownText("10:00 น.");
    auto next = h.shownText("ร้านถัดไป");
    ASSERT_TRUE(paid && time && next);
    EXPECT_NEAR(name->contentBounds().height(), 2 * 1.2 * name->style().size, 1e-9) << "two lines";
    EXPECT_LT(name->contentBounds().xMax, paid->contentBounds().xMin) << "beside the amounts, not under them";
    EXPECT_GE(time->contentBounds().yMin, name->contentBounds().yMax);
    EXPECT_LE(time->contentBounds().yMax, next->contentBounds().yMin - 6) << "inside its own row";
}

// The amounts stand in the middle of their row, and so do the name and the time beside them,
// whether the name takes one line or two: equal room above the name and below the time.
TEST_F(CommissionDetail, TheNameAndTheTimeStandInTheMiddleOfTheirRow) {
    const std::string longName = "ร้านก๋วยเตี๋ยวเรือน้ำตกสูตรโบราณป้าแดงริมคลองแสนแสบสาขาประตูน้ำตรงข้ามตลาด";
    open(ScriptedReply::json(income::success(
        {income::day("07 มี.ค. 2567", {income::sale("ร้านเดียว", "09:00 น.", "1.00", "0.05"),
                                        income::sale(longName, "10:00 น.", "1,234,567.89", "61,728.39")})})));
    h.advance(1);
    const double header = 40, sale = 70;
    const double tableTop = h.shownText("07 มี.ค. 2567")->contentBounds().yMin - (header - 1.2 * 15) / 2;
    const auto longShown = h.shownText(longName);
    const auto clocks = h.shownImages("clock_icon.png");
    ASSERT_TRUE(longShown && clocks.size() == 2);
    const std::array<std::shared_ptr<engine::Text>, 2> names = {h.shownText("ร้านเดียว"), longShown};
    const std::array<std::shared_ptr<engine::Text>, 2> times = {h.shownText("09:00 น."), h.shownText("10:00 น.")};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(names[i] && times[i]);
        const double top = tableTop + header + sale * static_cast<double>(i);
        const double above = names[i]->contentBounds().yMin - top;
        const double below =
            top + sale - std::max(times[i]->contentBounds().yMax, clocks[i]->contentBounds().yMax);
        EXPECT_NEAR(above, below, 1e-9) << names[i]->text();
        EXPECT_GT(above, 0) << names[i]->text();
    }
}

// Shops are numbered through the days, n = (d - 1) * 100 + i, so day 2 begins with 101 and day 50
// ends with 5000. The number in a name therefore tells how far the list has scrolled.
TEST_F(CommissionDetail, FiveThousandTransactionsCostOnlyTheRowsInView) {
    Json days = Json::array();
    for (int d = 1; d <= 50; ++d) {
        Json sales = Json::array();
        for (int i = 1; i <= 100; ++i) {
            const int n = (d - 1) * 100 + i;
            sales.push_back(income::sale("ร้านที่ " + std::to_string(n), "10:00 น.", std::to_string(n) + ".00", "1.00"));
        }
        days.push_back(income::day("วันที่ " + std::to_string(d), sales));
    }
    open(ScriptedReply::json(income::success(days)));
    h.advance(1);
    const auto rows = shownStartingWith("ร้านที่ ");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "ร้านที่ 1");
    EXPECT_LE(rows.size(), 8u) << "a screen of rows, not 5,000";
    // The baseline is taken after the first rows are up. The drags below cover about 30 times 350
    // points, some 150 rows of 70, so if rows that left the view were kept, the count would soon
    // pass the allowance of 30.
    const size_t objects = liveObjects();
    for (int i = 0; i < 30; ++i) {
        h.drag({160, 500}, {160, 150});
        h.advance(100);
    }
    EXPECT_FALSE(h.shows("ร้านที่ 1"));
    EXPECT_LE(shownStartingWith("ร้านที่ ").size(), 8u);
    EXPECT_LE(liveObjects(), objects + 30) << "objects stay those of a screen of rows";
}

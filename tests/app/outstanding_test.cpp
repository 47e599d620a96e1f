#include "income_replies.h"

using engine::Color;
using engine::Effect;
using engine::Json;
using fake::ScriptedReply;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

struct Outstanding : income::OnHome {
    // One id is a text and the other a number, so the tests can see that an id keeps its type on
    // the way to the invoices. The amounts add up to the summary expected in the first test: 3,000
    // + 400 = 3,400 and 150 + 20 = 170.
    Json twoShops() {
        return income::outstandingSummary({income::owingShop("4", "ข้าวซอยแม่ศรี", "3,000.00", "150.00", "053123456"),
                                           income::owingShop(2, "บ้านกาแฟนิมมาน", "400.00", "20.00", "0862220002")});
    }
    // The last invoice has a number for its code and a plain 0 as its amount, which must appear as
    // 31 and 0 with no decimals added.
    Json threeInvoices() {
        return income::success({income::invoice("INV-6703-0012", "มีนาคม 2567", "1,800.00"),
                                income::invoice("INV-6702-0031", "กุมภาพันธ์ 2567", "1,200.00"),
                                income::invoice(31, "มกราคม 2567", 0)});
    }
    void openList(const ScriptedReply& reply) {
        enter("view.outstandinglist", Json::object(), "outstandinglist", reply);
    }
    // The default parameters have the shape a tapped row passes on, so the invoices can be opened
    // without going through the list.
    void openDetail(const ScriptedReply& reply, Json params = {{"shopId", "4"}, {"shopName", "ข้าวซอยแม่ศรี"}}) {
        enter("view.outstandingdetail", std::move(params), "outstandingbyshop", reply);
    }
    // The vertical positions build on this edge: the summary box runs from 84 to 174 and the table
    // starts at 184 or lower.
    double barBottom() const { return 84; }
};

}  // namespace

TEST_F(Outstanding, TheThirdCardOpensTheSumAndTheShopsThatOwe) {
    // The delay of 1000 leaves time to look at the screen before the reply; the advance further
    // down then brings it in.
    followLink(1, "outstandinglist", ScriptedReply::json(twoShops(), 1000));
    EXPECT_EQ(h.scene(), "view.outstandinglist");
    EXPECT_TRUE(h.shows("ร้านค้าค้างจ่าย"));
    const auto& my = h.app().myapp;
    const auto boxes = shownRects(Color::white());
    // Fatal, because the lines below index the first box.
    ASSERT_EQ(boxes.size(), 1u) << "the summary box stands before the reply";
    EXPECT_NEAR(boxes[0].yMin, barBottom(), 1e-9);
    EXPECT_NEAR(boxes[0].height(), 90, 1e-9);
    // 10 points of margin on each side.
    EXPECT_NEAR(boxes[0].width(), my.width - 20, 1e-9);
    EXPECT_FALSE(h.shows("จำนวนร้านค้า"));

    h.advance(1000);
    const std::vector<std::pair<std::string, std::string>> columns = {
        {"จำนวนร้านค้า", "2"}, {"จำนวนเงิน", "3,400.00"}, {"คิดเป็นค่าคอมฯ", "170.00"}};
    // With a centerX of 160 the columns are centred on 52.8, 160 and 265.6.
    const std::vector<double> centres = {my.centerX * 0.33, my.centerX, my.centerX * 1.66};
    for (size_t i = 0; i < columns.size(); ++i) {
        auto title = h.shownText(columns[i].first);
        auto value = h.shownText(columns[i].second);
        ASSERT_TRUE(title && value) << i;
        EXPECT_NEAR((title->contentBounds().xMin + title->contentBounds().xMax) / 2, centres[i], 1e-9);
        EXPECT_NEAR((value->contentBounds().xMin + value->contentBounds().xMax) / 2, centres[i], 1e-9);
        // The tolerance lets the value touch the bottom edge of its title but not overlap it.
        EXPECT_GT(value->contentBounds().yMin, title->contentBounds().yMax - 1e-9);
        EXPECT_EQ(title->style().size, 14);
        EXPECT_EQ(title->color, Color::rgb255(128, 128, 128));
        EXPECT_EQ(value->style().size, 18);
        EXPECT_TRUE(value->style().font.bold);
        EXPECT_EQ(value->color, Color::black());
    }

    // The centres checked above say nothing about width: a text could be centred correctly and
    // still stick out of the box.
    expectColumnsInsideTheBox({"จำนวนร้านค้า", "2", "จำนวนเงิน", "3,400.00", "คิดเป็นค่าคอมฯ", "170.00"});

    auto first = h.shownText("ข้าวซอยแม่ศรี");
    auto second = h.shownText("บ้านกาแฟนิมมาน");
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(second->contentBounds().yMin - first->contentBounds().yMin, 120, 1e-9) << "rows of 120 points";
    // 84 + 90 + 10, so nothing of the first row may begin above 184.
    EXPECT_GE(first->contentBounds().yMin, barBottom() + 90 + 10) << "the table starts 10 under the box";
    EXPECT_TRUE(first->style().font.bold);
    EXPECT_EQ(first->style().size, 16);
    // Two spaces stand on either side of the amount, and the texts come in row order.
    EXPECT_EQ(shownStartingWith("ค้างจ่ายรวม  "),
              (std::vector<std::string>{"ค้างจ่ายรวม  3,000.00  บาท", "ค้างจ่ายรวม  400.00  บาท"}));
    EXPECT_EQ(shownStartingWith("คิดเป็นค่าคอมฯ  "),
              (std::vector<std::string>{"คิดเป็นค่าคอมฯ  150.00  บาท", "คิดเป็นค่าคอมฯ  20.00  บาท"}));
    EXPECT_EQ(shownStartingWith("เบอร์ติดต่อ : "),
              (std::vector<std::string>{"เบอร์ติดต่อ : 053123456", "เบอร์ติดต่อ : 0862220002"}));
    EXPECT_EQ(h.shownTexts(">").size(), 2u);
    const auto lines = {h.shownText("ค้างจ่ายรวม  3,000.00  บาท"), h.shownText("คิดเป็นค่าคอมฯ  150.00  บาท"),
                        h.shownText("เบอร์ติดต่อ : 053123456")};
    // Walks down the first row: each line must start at or below the bottom of the one before it,
    // beginning with the shop's name.
    double above = first->contentBounds().yMax;
    for (const auto& line : lines) {
        EXPECT_GE(line->contentBounds().yMin, above - 1e-9) << line->text();
        EXPECT_EQ(line->color, Color::rgb255(128, 128, 128)) << line->text();
        above = line->contentBounds().yMax;
    }

    const auto downloads = h.platform().downloads();
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(downloads.front().url, "https://pictures.test/owing.jpg");
    // The local file is named after the last part of the picture's address.
    EXPECT_EQ(downloads.front().fileName, "owing.jpg");
    const auto placeholders = h.shownImages("avatar-sample.jpg");
    // Both rows still show the placeholder, because the download has been asked for but its
    // picture is not there yet.
    ASSERT_EQ(placeholders.size(), 2u) << "the general placeholder until the picture is there";
    EXPECT_NEAR(placeholders.front()->contentBounds().width(), 75, 1e-9);
    EXPECT_LT(placeholders.front()->contentBounds().xMax, first->contentBounds().xMin);
}

TEST_F(Outstanding, AShopRowOpensItsInvoicesAndBothWaysBackLandWhereTheyShould) {
    // The list is requested twice in this test, on opening and again on the way back, so its reply
    // has to be a standing one.
    h.platform().replyAlways("outstandinglist", ScriptedReply::json(twoShops()));
    openList(ScriptedReply::json(twoShops()));
    h.platform().reply("outstandingbyshop", ScriptedReply::json(threeInvoices()));
    // The second shop is the one whose id is the number 2, and it must reach both the scene
    // parameters and the request as a number.
    h.tap(*h.shownText("บ้านกาแฟนิมมาน"));
    EXPECT_EQ(
        h.lastSceneChange(),
        (SceneChange{"view.outstandingdetail", {{"shopId", 2}, {"shopName", "บ้านกาแฟนิมมาน"}}, Effect::SlideLeft, 200}));
    settle();
    EXPECT_TRUE(h.shows("บ้านกาแฟนิมมาน")) << "the shop's name is the title";
    const auto request = h.platform().lastRequestTo("outstandingbyshop");
    ASSERT_TRUE(request);
    // The whole body is compared, so an additional field would fail here as well as a missing one.
    EXPECT_EQ(*request->json, (Json{{"memid", 77}, {"token", "tok-123"}, {"shopid", 2}}));
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_EQ(shownStartingWith("เลขที่ "),
              (std::vector<std::string>{"เลขที่ INV-6703-0012", "เลขที่ INV-6702-0031", "เลขที่ 31"}));
    EXPECT_EQ(shownStartingWith("รอบจ่าย "),
              (std::vector<std::string>{"รอบจ่าย มีนาคม 2567", "รอบจ่าย กุมภาพันธ์ 2567", "รอบจ่าย มกราคม 2567"}));
    EXPECT_EQ(
        shownStartingWith("ยอดค้างชำระ  "),
        (std::vector<std::string>{"ยอดค้างชำระ  1,800.00  บาท", "ยอดค้างชำระ  1,200.00  บาท", "ยอดค้างชำระ  0  บาท"}));
    auto number = h.shownText("เลขที่ INV-6703-0012");
    ASSERT_TRUE(number);
    EXPECT_TRUE(number->style().font.bold);
    EXPECT_EQ(number->style().size, 16);
    // Invoice rows are 90 points high, against 120 for the shops.
    EXPECT_NEAR(h.shownText("เลขที่ INV-6702-0031")->contentBounds().yMin - number->contentBounds().yMin, 90, 1e-9);
    const size_t before = h.sceneChanges().size();
    h.tap(*number);
    EXPECT_EQ(h.sceneChanges().size(), before) << "invoices take no taps";

    // This point lies in the bar at the top, on the control that leads back.
    h.tapAt(30, 40);
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.outstandinglist", {}, Effect::SlideRight, 200}));
    settle();
    EXPECT_EQ(h.platform().requestsTo("outstandinglist").size(), 2u) << "the list is fetched again";
    EXPECT_TRUE(h.shows("ข้าวซอยแม่ศรี"));

    // Queued before the tap, because the income tab asks for its own summary when it comes up
    // again.
    h.platform().reply("commissionlist", ScriptedReply::json(income::commissionSummary(Json::array())));
    h.tapAt(30, 40);
    EXPECT_EQ(h.lastSceneChange(), income::backToIncomeTab());
    settle();
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    // Home opens on its first recommendation tab after sign-in; coming back from here must mark
    // the third, where the journey began.
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 2);
    EXPECT_TRUE(h.shows("ทั้งหมด"));
}

TEST_F(Outstanding, NoDataCoversTheEmptyBoxWithTheWhitePanel) {
    const auto& my = h.app().myapp;
    openList(ScriptedReply::json(income::noData("ไม่มีร้านค้าค้างจ่าย")));
    expectFaintMessage("ไม่มีร้านค้าค้างจ่าย", 18);
    EXPECT_FALSE(h.shows("จำนวนร้านค้า"));
    auto panels = shownRects(Color::white());
    // The list draws its box before the reply is known, so the panel comes second, on top, and is
    // the one measured.
    ASSERT_EQ(panels.size(), 2u) << "the box, and the panel over it";
    EXPECT_NEAR(panels[1].yMin, barBottom(), 1e-9);
    EXPECT_NEAR(panels[1].yMax, my.height - 10, 1e-9);
    EXPECT_NEAR(panels[1].xMin, 10, 1e-9);
    EXPECT_NEAR(panels[1].xMax, my.width - 10, 1e-9);

    openDetail(ScriptedReply::json(income::noData("ไม่มีใบแจ้งหนี้ค้างชำระ")));
    expectFaintMessage("ไม่มีใบแจ้งหนี้ค้างชำระ", 18);
    panels = shownRects(Color::white());
    // The invoices have no summary box, so the panel is the one white rectangle here.
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_NEAR(panels[0].yMin, barBottom(), 1e-9);
    EXPECT_NEAR(panels[0].yMax, my.height - 10, 1e-9);
    EXPECT_TRUE(shownStartingWith("เลขที่ ").empty());
    // Having no data is a normal answer and must not raise an alert.
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(Outstanding, FailuresAreOneAlertAndLeaveBothScreensWithoutData) {
    for (const income::Failure& c : income::failures()) {
        // Alerts add up over the loop, so the count is taken afresh before each opening and the
        // check looks at what was added.
        size_t before = h.platform().alerts().size();
        openList(c.reply);
        expectTheAlertOf(c, before);
        // One white rectangle means the box without the no-data panel, and the missing title shows
        // that it was not filled.
        EXPECT_TRUE(shownRects(Color::white()).size() == 1 && !h.shows("จำนวนร้านค้า")) << "the empty box";
        before = h.platform().alerts().size();
        openDetail(c.reply);
        expectTheAlertOf(c, before);
        EXPECT_TRUE(shownStartingWith("เลขที่ ").empty());
    }
}

TEST_F(Outstanding, RepliesAfterLeavingDoNothing) {
    // Each round of the first loop ends on the home screen, which asks for this summary every
    // time.
    h.platform().replyAlways("commissionlist", ScriptedReply::json(income::commissionSummary(Json::array())));
    for (const Json& reply : {twoShops(), income::refusal("x"), income::noData("ไม่มีร้านค้าค้างจ่าย")}) {
        openList(ScriptedReply::json(reply, 300));
        h.tapAt(30, 40);
        // The reply is due after 300 and the slide back takes 200, so 600 carries the clock past
        // both.
        h.advance(600);
        EXPECT_EQ(h.scene(), "view.home");
        EXPECT_TRUE(h.platform().alerts().empty()) << reply.dump();
        EXPECT_FALSE(h.shows("ข้าวซอยแม่ศรี") || h.shows("ไม่มีร้านค้าค้างจ่าย")) << reply.dump();
    }
    for (const Json& reply : {threeInvoices(), income::refusal("x"), income::noData("ไม่มีใบแจ้งหนี้")}) {
        // Leaving the invoices loads the list, which needs an answer of its own; a no-data reply
        // raises no alert that could blur the check below.
        h.platform().reply("outstandinglist", ScriptedReply::json(income::noData("-")));
        openDetail(ScriptedReply::json(reply, 300));
        h.tapAt(30, 40);
        h.advance(600);
        EXPECT_EQ(h.scene(), "view.outstandinglist");
        EXPECT_TRUE(h.platform().alerts().empty()) << reply.dump();
        EXPECT_TRUE(shownStartingWith("เลขที่ ").empty()) << reply.dump();
    }
}

TEST_F(Outstanding, ValuesAreShownTheWayTheyWereSent) {
    struct Case {
        Json sent;
        std::string shown;
    };
    // Numbers get no grouping and no added decimals, texts pass through even when they are not
    // figures, and null is shown like an empty text.
    const std::vector<Case> cases = {{1200, "1200"},       {1200.5, "1200.5"}, {"1,200.00", "1,200.00"}, {-60, "-60"},
                                     {"-60.00", "-60.00"}, {"", ""},           {"ค้างชำระ", "ค้างชำระ"},   {Json(), ""}};
    for (const Case& c : cases) {
        // The same value goes into the three fields of the shop and the three of the summary, so
        // one reply tests six places. An empty value leaves the label and the unit with their
        // spaces between them.
        openList(ScriptedReply::json(income::outstandingSummary(
            {income::owingShop("1", "ร้านทดสอบ", c.sent, c.sent, c.sent)}, c.sent, c.sent, c.sent)));
        EXPECT_TRUE(h.shows("ค้างจ่ายรวม  " + c.shown + "  บาท")) << c.sent.dump();
        EXPECT_TRUE(h.shows("คิดเป็นค่าคอมฯ  " + c.shown + "  บาท")) << c.sent.dump();
        EXPECT_TRUE(h.shows("เบอร์ติดต่อ : " + c.shown)) << c.sent.dump();
        if (!c.shown.empty()) {
            // The rows put a label before the value, so the bare text matches in the summary
            // alone. An empty value is left out because it has no text to look for.
            EXPECT_EQ(h.shownTexts(c.shown).size(), 3u) << c.sent.dump() << ": the three columns";
        }
        openDetail(ScriptedReply::json(income::success({income::invoice(c.sent, c.sent, c.sent)})));
        EXPECT_TRUE(h.shows("เลขที่ " + c.shown)) << c.sent.dump();
        EXPECT_TRUE(h.shows("ยอดค้างชำระ  " + c.shown + "  บาท")) << c.sent.dump();
        EXPECT_TRUE(h.platform().alerts().empty()) << c.sent.dump();
    }
}

TEST_F(Outstanding, ALongNameWrapsInTheRowLess130AndPushesItsLinesDown) {
    const std::string longName = "ร้านขายของฝากและของที่ระลึกเมืองขอนแก่นไส้กรอกอีสานหมูยอผ้าไหมทอมือแท้ร้อยเปอร์เซ็นต์";
    openList(ScriptedReply::json(income::outstandingSummary(
        {income::owingShop("1", longName, "1.00"), income::owingShop("2", "ร้านสั้น", "2.00")})));
    auto name = h.shownText(longName);
    auto shortName = h.shownText("ร้านสั้น");
    ASSERT_TRUE(name && shortName);
    // The 20 is the two side margins; on a width of 320 the name gets 170 points.
    EXPECT_EQ(name->style().wrapWidth, h.app().myapp.width - 20 - 130);
    EXPECT_GT(name->contentBounds().height(), 20);
    // If the long name took 60 points and the short one 20, the lines under the long name would
    // have to sit 40 lower.
    const double extra = name->contentBounds().height() - shortName->contentBounds().height();
    // Measured from each row's own name, so where the rows stand on the screen cancels out.
    const double longLine = h.shownText("ค้างจ่ายรวม  1.00  บาท")->contentBounds().yMin - name->contentBounds().yMin;
    const double shortLine =
        h.shownText("ค้างจ่ายรวม  2.00  บาท")->contentBounds().yMin - shortName->contentBounds().yMin;
    EXPECT_NEAR(longLine - shortLine, extra, 1e-9) << "the lines move down by the extra height";
}

// A name so long that it pushes its lines past the row is cut at the row's edge, lines and all;
// a row whose texts fit clips nothing inside the list (a clip there would make a scrolling frame
// paint its texts again).
TEST_F(Outstanding, ANameThatPushesItsLinesOutOfTheRowIsCutThereAndOtherRowsClipNothing) {
    const std::string longName = "ร้านขายของฝากและของที่ระลึกเมืองขอนแก่นไส้กรอกอีสานหมูยอผ้าไหมทอมือแท้ร้อยเปอร์เซ็นต์"
                                 "ร้านขายของฝากและของที่ระลึกเมืองขอนแก่น";
    openList(ScriptedReply::json(income::outstandingSummary(
        {income::owingShop("1", longName, "1.00", "0.10", "0811111111"), income::owingShop("2", "ร้านสั้น", "2.00")})));
    // The nearest clipping group above a text.
    const auto clipAbove = [](const engine::DisplayObject& text) {
        const engine::Group* group = text.parent();
        while (group && !group->clip) group = group->parent();
        return group;
    };
    auto name = h.shownText(longName);
    auto firstLine = h.shownText("ค้างจ่ายรวม  1.00  บาท");
    ASSERT_TRUE(name && firstLine);
    for (const auto& text : {name, firstLine}) {
        const engine::Group* clipping = clipAbove(*text);
        ASSERT_TRUE(clipping) << text->text();
        EXPECT_NEAR(clipping->clip->height(), 120, 1e-9) << text->text() << ": cut at the row's edge";
    }
    EXPECT_FALSE(h.shows("เบอร์ติดต่อ : 0811111111")) << "pushed out of its row, over the next one";

    for (const std::string& shown : {std::string("ร้านสั้น"), std::string("ค้างจ่ายรวม  2.00  บาท")}) {
        auto text = h.shownText(shown);
        ASSERT_TRUE(text) << shown;
        const engine::Group* clipping = clipAbove(*text);
        ASSERT_TRUE(clipping) << shown << ": the list's own window";
        EXPECT_GT(clipping->clip->height(), 120) << shown << ": nothing clips inside the list";
    }
}

TEST_F(Outstanding, AMissingListOrBadRecordsGiveTheSummaryAndTheRowsThereAre) {
    struct Case {
        const char* what;
        Json reply;
        size_t rows;
    };
    Json noList = income::outstandingSummary(Json());
    // Takes the key out altogether, which differs from the empty list in the next case.
    noList["returnInfo"][0].erase("shoplist");
    const Json wrong = {{"shopId", Json::array()}, {"shopName", 7}, {"shopPict", nullptr}, {"amount", Json::object()}};
    // Entries that are not objects give no row, so null, a text, a number and one shop make one
    // row; an object gives a row whatever its fields hold. The record of wrong types must stay
    // last, because the steps after the loop tap the row it leaves on the screen.
    for (const Case& c :
         {Case{"no list", noList, 0}, Case{"an empty list", income::outstandingSummary(Json::array()), 0},
          Case{"a list of things that are no record",
               income::outstandingSummary({nullptr, "x", 3, income::owingShop("5", "ร้านเดียว")}), 1},
          Case{"an empty info", income::success(Json::array()), 0},
          Case{"a record of wrong types", income::outstandingSummary({wrong}), 1}}) {
        openList(ScriptedReply::json(c.reply));
        EXPECT_TRUE(h.shows("จำนวนร้านค้า")) << c.what;
        // A row has a contact line even when the record has no number, so counting these lines
        // counts the rows.
        EXPECT_EQ(shownStartingWith("เบอร์ติดต่อ : ").size(), c.rows) << c.what;
        EXPECT_TRUE(h.platform().alerts().empty()) << c.what;
    }
    h.platform().reply("outstandingbyshop", ScriptedReply::json(income::noData("-")));
    // The name was sent as the number 7 and is drawn as that text, which is what the tap finds.
    h.tap(*h.shownText("7"));
    EXPECT_EQ(h.lastSceneChange()->params, (Json{{"shopId", Json::array()}, {"shopName", 7}}))
        << "the record's values travel unchanged";
    settle();
    const auto request = h.platform().lastRequestTo("outstandingbyshop");
    ASSERT_TRUE(request);
    // The odd id goes out as it came in, an empty array, and is not turned into a text.
    EXPECT_EQ(request->json->at("shopid"), Json::array());
}

TEST_F(Outstanding, OfSeveralSummariesTheLastCounts) {
    Json reply = twoShops();
    const Json earlier = income::outstandingSummary({income::owingShop("9", "ร้านเก่า")}, "1", "9.00", "1.00");
    reply["returnInfo"].insert(reply["returnInfo"].begin(), earlier["returnInfo"][0]);
    openList(ScriptedReply::json(reply));
    for (const char* value : {"3,400.00", "170.00"}) EXPECT_TRUE(h.shows(value)) << value;
    for (const char* value : {"9.00", "1.00", "ร้านเก่า"}) EXPECT_FALSE(h.shows(value)) << value;
    EXPECT_EQ(shownStartingWith("เบอร์ติดต่อ : ").size(), 2u);
}

TEST_F(Outstanding, TwoThousandShopsCostOnlyTheRowsInView) {
    Json shops = Json::array();
    for (int i = 1; i <= 2000; ++i) shops.push_back(income::owingShop(i, "ร้านที่ " + std::to_string(i)));
    openList(ScriptedReply::json(income::outstandingSummary(shops, "2000")));
    // The first match is the topmost row.
    EXPECT_EQ(shownStartingWith("ร้านที่ ").front(), "ร้านที่ 1");
    EXPECT_LE(shownStartingWith("ร้านที่ ").size(), 5u);
    // Counted with the first rows already built, so the comparison at the end measures just what
    // scrolling adds.
    const size_t objects = liveObjects();
    for (int i = 0; i < 20; ++i) {
        // Each drag moves 350 points, close to three rows, so twenty of them pass far beyond the
        // first screen.
        h.drag({160, 500}, {160, 150});
        h.advance(100);
    }
    // The match is on the whole text, so shop 10 or 100 would not count as shop 1.
    EXPECT_FALSE(h.shows("ร้านที่ 1"));
    EXPECT_LE(shownStartingWith("ร้านที่ ").size(), 5u);
    // The allowance of 30 is far below what keeping the rows scrolled past would need, so rows
    // that leave the view have to be released.
    EXPECT_LE(liveObjects(), objects + 30);
}

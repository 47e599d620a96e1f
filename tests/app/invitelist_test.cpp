#include "app/app.h"
#include "signed_in.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using engine::Color;
using engine::Effect;
using engine::Json;
using fake::ScriptedReply;
using testkit::AppHarness;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

// The fields are taken as Json, not as strings, so that tests can pass numbers, null or lists
// where the screen expects text. The picture's address and file name are the same for every shop
// built here, so one served download supplies all the rows.
Json shop(Json id, Json name, Json province, Json statusName, Json status) {
    return {{"shopId", std::move(id)},
            {"shopName", std::move(name)},
            {"shopPictUrl", "https://pictures.test/shop.jpg"},
            {"shopPict", "shop.jpg"},
            {"provinceName", std::move(province)},
            {"statusName", std::move(statusName)},
            {"shopStatus", std::move(status)}};
}

// The records go in as they are, so a caller can also hand over an odd list.
Json shopList(Json shops) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", std::move(shops)}};
}

// The ids run 31, 12, 7, so a list sorted upwards by id would not pass for the order of the reply.
// One id is a number and two are texts; the number 12 reaches the editor as the text "12".
Json threeShops() {
    return shopList({shop("31", "ร้านกาแฟบ้านสวน", "เชียงใหม่", "อนุมัติแล้ว", 4),
                     shop(12, "มินิมาร์ทหน้าปากซอย", "ขอนแก่น", "รอตรวจสอบ", 2),
                     shop("7", "ร้านข้าวมันไก่", "ภูเก็ต", "ร่าง", 1)});
}

// rfind with position 0 tries the start of the text alone and does not search further. An empty
// start matches every text.
bool startsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

// The home screen of a signed-in agent, on the first tab, with the reply the list will get.
struct MyShops : ::testing::Test {
    AppHarness h{signin::rememberedAgent()};
    void SetUp() override { signin::reachHome(h); }
    // The reply is scripted before the tap because the tap sends the request. The list must not be
    // the current tab at that moment, which is why tests that open it again tap the first tab in
    // between.
    void open(const ScriptedReply& reply) {
        h.platform().reply("myshoplist", reply);
        h.tapText("ร้านค้าของฉัน");
    }
    // The texts of the shown rows that start so, top to bottom.
    std::vector<std::string> shownStartingWith(std::string_view start) {
        std::vector<std::string> found;
        for (const auto& text : h.allShownTexts())
            if (startsWith(text, start)) found.push_back(text);
        return found;
    }
    // Gives the count line itself, or a note such as "(0 count texts)" when there is not exactly
    // one. The note equals no expected line, so a missing or doubled count fails the comparison
    // and tells why.
    std::string count() {
        const auto found = shownStartingWith("ทั้งหมด ");
        return found.size() == 1 ? found.front() : "(" + std::to_string(found.size()) + " count texts)";
    }
};

}  // namespace

TEST_F(MyShops, CountsTheShopsAndListsThemInTheOrderOfTheReply) {
    // The reply takes 200 ms, which leaves time to look at the tab while its request is still
    // open.
    open(ScriptedReply::json(threeShops(), 200));
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 1);
    EXPECT_EQ(count(), "ทั้งหมด 0 ร้านค้า") << "until the reply has been handled";
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    const auto request = h.platform().lastRequestTo("myshoplist");
    ASSERT_TRUE(request);
    // The whole body is compared, so a further field in the request fails the test too.
    EXPECT_EQ(*request->json, (Json{{"memid", 77}, {"token", "tok-123"}}));

    h.advance(200);
    EXPECT_EQ(count(), "ทั้งหมด 3 ร้านค้า");
    EXPECT_EQ(shownStartingWith("จังหวัด "),
              (std::vector<std::string>{"จังหวัด เชียงใหม่", "จังหวัด ขอนแก่น", "จังหวัด ภูเก็ต"}));
    EXPECT_EQ(h.shownTexts("สถานะ").size(), 3u);
    // 0 stands for no row yet, so the distance is first measured at the second name.
    double previous = 0;
    for (const char* name : {"ร้านกาแฟบ้านสวน", "มินิมาร์ทหน้าปากซอย", "ร้านข้าวมันไก่"}) {
        auto title = h.shownText(name);
        ASSERT_TRUE(title);
        if (previous > 0) {
            EXPECT_NEAR(title->contentBounds().yMin - previous, 100, 1e-9) << "rows of 100 points";
        }
        previous = title->contentBounds().yMin;
    }
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(MyShops, ARowShowsTheAvatarTheBoldNameAndTheGreyLines) {
    // The served bytes are those of a real picture file, so that they can be drawn once the
    // download ends after 500 ms.
    std::ifstream picture(fake::checkoutFolder() / "assets" / "logo.png", std::ios::binary);
    h.platform().serveDownload("https://pictures.test/shop.jpg",
                               std::string(std::istreambuf_iterator<char>(picture), {}), 500);
    open(ScriptedReply::json(threeShops()));
    h.advance(1);
    auto name = h.shownText("ร้านกาแฟบ้านสวน");
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->style().font.bold);
    EXPECT_EQ(name->style().size, 16);
    auto province = h.shownText("จังหวัด เชียงใหม่");
    // Each row carries this same label, so the first one found is taken for the first row.
    auto statusLabel = h.shownTexts("สถานะ").front();
    auto status = h.shownText("อนุมัติแล้ว");
    ASSERT_TRUE(province && status);
    for (const auto& grey : {province, statusLabel}) {
        EXPECT_EQ(grey->style().size, 14);
        EXPECT_FALSE(grey->style().font.bold);
        // Holds the two lines to one common colour without fixing which shade it is.
        EXPECT_EQ(grey->color, province->color);
    }
    EXPECT_TRUE(status->style().font.bold);
    EXPECT_EQ(status->style().size, 14);
    EXPECT_GT(status->contentBounds().xMin, statusLabel->contentBounds().xMax) << "the name follows the label";

    const auto downloads = h.platform().downloads();
    ASSERT_FALSE(downloads.empty());
    EXPECT_EQ(downloads.front().url, "https://pictures.test/shop.jpg");
    EXPECT_EQ(downloads.front().fileName, "shop.jpg");
    // The general placeholder until the picture is there, 100 points drawn at 75, left of the name,
    // centred on the row.
    const auto placeholders = h.shownImages("avatar-sample.jpg");
    // One placeholder for each of the three rows, since no download has ended after 1 ms.
    ASSERT_EQ(placeholders.size(), 3u);
    const auto avatar = placeholders.front()->contentBounds();
    EXPECT_NEAR(avatar.width(), 75, 1e-9);
    EXPECT_LT(avatar.xMax, name->contentBounds().xMin);
    // The name starts 10 points below the top of its row, and half of the 100-point row is 50. A
    // name at 210 belongs to a row that starts at 200 and has its middle at 250.
    const double rowMiddle = name->contentBounds().yMin - 10 + 50;
    EXPECT_NEAR((avatar.yMin + avatar.yMax) / 2, rowMiddle, 1e-9);
    EXPECT_TRUE(h.shownImages("shop.jpg").empty());
    // Passes the 500 ms of the download; the rows share one file name, so the picture then appears
    // three times.
    h.advance(1000);
    EXPECT_EQ(h.shownImages("shop.jpg").size(), 3u) << "the shop's picture once it is downloaded";
}

TEST_F(MyShops, TheStatusColourFollowsTheStatusCode) {
    struct Case { Json status; Color colour; };
    const Color brown = Color::rgb255(0x73, 0x5C, 0x5C), orange = Color::rgb255(0xEB, 0x7E, 0x09),
                red = Color::rgb255(0xFC, 0x12, 0x12), green = Color::rgb255(0x00, 0xA7, 0x14),
                neutral = Color::rgb255(59, 61, 73);
    // The codes 1 to 5 have colours, with 3 and 5 sharing red. The text "4" and the number 4.0
    // count as 4, whereas 2.5 is not rounded to 2. Codes outside the range, null, words and lists
    // fall back to the neutral colour.
    const std::vector<Case> cases = {{1, brown},   {2, orange},      {3, red},     {4, green},   {5, red},
                                     {"4", green}, {4.0, green},     {0, neutral}, {6, neutral}, {2.5, neutral},
                                     {Json(), neutral}, {"อนุมัติ", neutral}, {Json::array({4}), neutral}};
    Json shops = Json::array();
    // The index goes into both the name and the status text, so that each row can be found by a
    // text of its own.
    for (size_t i = 0; i < cases.size(); ++i)
        shops.push_back(shop(i, "ร้าน " + std::to_string(i), "กรุงเทพมหานคร", "สถานะที่ " + std::to_string(i),
                             cases[i].status));
    open(ScriptedReply::json(shopList(shops)));
    h.advance(1);
    for (size_t i = 0; i < cases.size(); ++i) {
        // Bring the row into view: the list shows a few rows at a time.
        const std::string statusName = "สถานะที่ " + std::to_string(i);
        // A drag moves the list up by 150 points at most, one and a half rows, so it does not jump
        // past a row unseen. Twenty tries are ample for 13 rows, and as the cases run downwards
        // the list need not be scrolled back.
        for (int tries = 0; tries < 20 && !h.shows(statusName); ++tries) h.drag({160, 400}, {160, 250});
        auto status = h.shownText(statusName);
        ASSERT_TRUE(status) << i;
        EXPECT_EQ(status->color, cases[i].colour) << cases[i].status.dump();
    }
}

TEST_F(MyShops, NoDataShowsTheServiceMessageFaintInTheMiddle) {
    // The reply has no returnInfo at all; the code 0010 alone leads to the message in place of
    // rows, without an alert.
    open(ScriptedReply::json({{"returnCode", "0010"}, {"returnMessage", "ไม่พบข้อมูลร้านค้า"}}));
    h.advance(1);
    auto message = h.shownText("ไม่พบข้อมูลร้านค้า");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->color, Color::black(0.3));
    EXPECT_EQ(message->style().size, 16);
    const auto b = message->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, h.app().myapp.centerX, 1e-9);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, h.app().myapp.centerY, 1e-9);
    EXPECT_EQ(count(), "ทั้งหมด 0 ร้านค้า");
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(MyShops, ARefusalIsAnAlertAndATransportFailureOnlyTheClientsAlert) {
    open(ScriptedReply::json({{"returnCode", "9001"}, {"returnMessage", "token หมดอายุ"}}));
    h.advance(1);
    ASSERT_EQ(h.platform().alerts().size(), 1u);
    EXPECT_EQ(h.platform().lastAlert()->title, "แจ้งเตือน");
    EXPECT_EQ(h.platform().lastAlert()->message, "token หมดอายุ");
    EXPECT_EQ(h.platform().lastAlert()->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(count(), "ทั้งหมด 0 ร้านค้า");
    EXPECT_TRUE(shownStartingWith("จังหวัด ").empty());

    // Leaves the tab so that the next tap on it fetches again.
    h.tapText("แนะนำร้านค้า");
    open(ScriptedReply::failure());
    h.advance(1);
    // The alerts add up over the test: one from the refusal and one from the transport failure, so
    // the list adds none of its own to the client's.
    ASSERT_EQ(h.platform().alerts().size(), 2u);
    EXPECT_EQ(h.platform().lastAlert()->message, h.app().dict("network_error"));
    EXPECT_EQ(count(), "ทั้งหมด 0 ร้านค้า");
}

TEST_F(MyShops, EveryVisitOfTheTabFetchesTheListAgain) {
    open(ScriptedReply::json(shopList({shop(1, "ร้านแรก", "ชลบุรี", "ร่าง", 1)})));
    h.advance(1);
    h.tapText("แนะนำร้านค้า");
    open(ScriptedReply::json(threeShops()));
    h.advance(1);
    // Two visits, two requests: the second list comes from the service, and the first visit's shop
    // must be gone.
    EXPECT_EQ(h.platform().requestsTo("myshoplist").size(), 2u);
    EXPECT_EQ(count(), "ทั้งหมด 3 ร้านค้า");
    EXPECT_FALSE(h.shows("ร้านแรก"));
}

TEST_F(MyShops, AReplyAfterTheTabWasLeftDoesNothing) {
    // "tab" moves to the first tab of the same area, any other word to the settings area. The
    // replies cover a list, a refusal and no data, as each would show something different if it
    // were still handled.
    struct Case { const char* leave; Json reply; };
    for (const auto& c : {Case{"tab", threeShops()},
                          Case{"tab", {{"returnCode", "9001"}, {"returnMessage", "x"}}},
                          Case{"tab", {{"returnCode", "0010"}, {"returnMessage", "ไม่พบข้อมูลร้านค้า"}}},
                          Case{"area", threeShops()}}) {
        open(ScriptedReply::json(c.reply, 500));
        if (std::string_view(c.leave) == "tab")
            h.tapText("แนะนำร้านค้า");
        else
            h.tapAt(h.app().myapp.width * 0.75, h.app().myapp.height - 20);
        // The reply is due 500 ms after the request, so it has arrived by now with its tab no
        // longer on show.
        h.advance(600);
        EXPECT_TRUE(h.platform().alerts().empty()) << c.reply.dump();
        EXPECT_TRUE(shownStartingWith("ทั้งหมด ").empty());
        EXPECT_TRUE(shownStartingWith("จังหวัด ").empty());
        EXPECT_FALSE(h.shows("ไม่พบข้อมูลร้านค้า"));
        // Back to the recommendation area, where a following case finds the tab it has to tap.
        if (std::string_view(c.leave) == "area") h.tapAt(h.app().myapp.width * 0.25, h.app().myapp.height - 20);
    }
}

TEST_F(MyShops, ReleasingARowOpensTheShopInTheEditorFromTheRight) {
    // Opens the registration screen and comes back, so that its scene exists before the editor is
    // entered. Without this visit the last check, that the scene is gone, would prove nothing.
    h.tapText("แนะนำเลย!");
    h.advance(450);
    h.tapAt(30, 40);
    h.advance(450);
    ASSERT_TRUE(h.engine().scenes().find("view.createshop"));
    open(ScriptedReply::json(threeShops()));
    h.advance(1);
    const size_t before = h.sceneChanges().size();
    auto name = h.shownText("มินิมาร์ทหน้าปากซอย");
    ASSERT_TRUE(name);
    const auto b = name->contentBounds();
    // The drag begins on the name and ends 60 points higher, so a row that reacted to the mere
    // release of a touch would open here.
    h.drag({b.xMin, b.yMin}, {b.xMin, b.yMin - 60});
    EXPECT_EQ(h.sceneChanges().size(), before) << "a drag scrolls and opens nothing";

    // Looked up again because the drag has moved the row away from the place measured before.
    h.tap(*h.shownText("มินิมาร์ทหน้าปากซอย"));
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.editshop",
                                                {{"title", "แก้ไขข้อมูลร้านค้า"},
                                                 {"shopName", "มินิมาร์ทหน้าปากซอย"},
                                                 {"shopid", "12"},
                                                 {"page", "invitelist"}},
                                                Effect::SlideLeft,
                                                200}));
    h.advance(250);
    EXPECT_EQ(h.scene(), "view.editshop");
    EXPECT_FALSE(h.engine().scenes().find("view.createshop")) << "screens visited before start afresh";
}

TEST_F(MyShops, ALongNameKeepsToTwoLinesInItsBox) {
    const std::string longName =
        "ร้านกาแฟสดและเบเกอรี่โฮมเมดบ้านสวนริมน้ำเจ้าพระยาสาขาที่หนึ่งร้อยยี่สิบสามตรงข้ามตลาดนัดสุดสัปดาห์";
    open(ScriptedReply::json(shopList({shop(1, longName, "นนทบุรี", "ร่าง", 1)})));
    h.advance(1);
    auto title = h.shownText(longName);
    ASSERT_TRUE(title) << "the name is kept whole; the platform cuts what it shows with \"…\"";
    EXPECT_EQ(title->style().maxLines, 2);
    EXPECT_NEAR(title->contentBounds().height(), 2 * 1.2 * 16, 1e-9) << "two lines, no more";
    EXPECT_LE(title->contentBounds().yMax, h.shownText("จังหวัด นนทบุรี")->contentBounds().yMin);
}

TEST_F(MyShops, BadRecordsNeverBreakTheList) {
    // Each field has a type that the list does not expect, yet the record still counts as a row.
    const Json wrong = {{"shopId", 5.5},          {"shopName", 123},       {"shopPictUrl", 7},
                        {"shopPict", nullptr},    {"provinceName", nullptr}, {"statusName", Json::array()},
                        {"shopStatus", Json::object()}};
    struct Case { const char* what; Json info; size_t rows; };
    // Whatever is an object makes a row, even an empty one, and a lone object counts as a list of
    // one. Of null, 4, "x", an empty list and the wrong record, only the last is an object, hence
    // 1 row.
    for (const auto& c : {Case{"no list", Json(), 0}, Case{"a text", "shops", 0}, Case{"a number", 3, 0},
                          Case{"one record, not a list", shop(1, "ร้านเดียว", "ตราด", "ร่าง", 1), 1},
                          Case{"no record", Json::array(), 0},
                          Case{"things that are no record", Json::array({nullptr, 4, "x", Json::array(), wrong}), 1},
                          Case{"a record of wrong types", Json::array({wrong, Json::object()}), 2}}) {
        h.tapText("แนะนำร้านค้า");
        Json reply = {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}};
        // Null stands for a reply that lacks the returnInfo key altogether.
        if (!c.info.is_null()) reply["returnInfo"] = c.info;
        open(ScriptedReply::json(reply));
        h.advance(1);
        EXPECT_EQ(count(), "ทั้งหมด " + std::to_string(c.rows) + " ร้านค้า") << c.what;
        EXPECT_EQ(h.shownTexts("สถานะ").size(), c.rows) << c.what;
        EXPECT_TRUE(h.platform().alerts().empty()) << c.what;
    }
    // These checks use the rows left by the last case, so that case has to stay at the end.
    EXPECT_TRUE(h.shows("123")) << "a number as the name is shown as text";
    // The province is null there, which leaves the bare prefix with nothing after it.
    EXPECT_TRUE(h.shows("จังหวัด "));
    h.tap(*h.shownText("123"));
    ASSERT_TRUE(h.lastSceneChange());
    // The id 5.5 is passed on as text, neither rounded nor dropped.
    EXPECT_EQ(h.lastSceneChange()->params.at("shopid"), "5.5");
    EXPECT_EQ(h.lastSceneChange()->params.at("shopName"), "123");
}

TEST_F(MyShops, FiveThousandShopsCostOnlyTheRowsInView) {
    Json shops = Json::array();
    // i % 5 + 1 stays within the codes 1 to 5: shop 1 gets 2, shop 4 gets 5 and shop 5 gets 1.
    for (int i = 1; i <= 5000; ++i)
        shops.push_back(shop(i, "ร้านที่ " + std::to_string(i), "จังหวัดที่ " + std::to_string(i), "ร่าง", i % 5 + 1));
    open(ScriptedReply::json(shopList(shops)));
    h.advance(1);
    EXPECT_EQ(count(), "ทั้งหมด 5000 ร้านค้า");
    const auto rows = shownStartingWith("ร้านที่ ");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), "ร้านที่ 1");
    EXPECT_LE(rows.size(), 6u) << "about a screen of rows, not 5,000";
    const double bottom = h.app().myapp.height - 60;
    // A row may begin below the visible part by less than its own 100 points; rows further down
    // must not exist as shown texts.
    for (const auto& text : h.shownTexts("ร่าง")) EXPECT_LT(text->contentBounds().yMin, bottom + 100);
    // 300 points are three rows, so the first shop leaves the view and the fifth is in it, while
    // the number of rows stays within the same limit.
    h.drag({160, 450}, {160, 150});
    EXPECT_FALSE(h.shows("ร้านที่ 1"));
    EXPECT_TRUE(h.shows("ร้านที่ 5"));
    EXPECT_LE(shownStartingWith("ร้านที่ ").size(), 6u);
}

#include "app/app.h"
#include "signed_in.h"

using engine::Effect;
using fake::ScriptedReply;
using testkit::AppHarness;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

// The extra braces make returnInfo a list with one record, as the screen reads the first record of
// a list. shopCreated below passes a plain object instead.
engine::Json otpSent(const char* ref, const char* transaction) {
    return {{"returnCode", "0000"},
            {"returnMessage", "สำเร็จ"},
            {"returnInfo", {{{"refOtp", ref}, {"transactionId", transaction}}}}};
}

// Success without any returnInfo. That is enough for verifyotp, but as a createshop reply it is
// the case where the shop identifier is absent.
engine::Json accepted() { return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}}; }

// Any code used with this differs from "0000", which is what marks a refusal. The message is the
// part the tests expect to see in the alert.
engine::Json refused(const char* code, const char* message) {
    return {{"returnCode", code}, {"returnMessage", message}};
}

// The identifier is taken as Json so that a test can pass a number (5021) or a string ("5022").
// The scene parameter is expected to be text in both cases.
engine::Json shopCreated(engine::Json shopId) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", {{"shopId", std::move(shopId)}}}};
}

// If the wording on the screen changes, change it here too: waiting() would otherwise be false all
// the time, and the tests that expect no countdown would pass without checking anything.
const char* const kWaitLine = "หากไม่ได้ได้รับ OTP กรุณากดอีกครั้งใน";

// The registration screen, reached from the button of the recommend page.
struct Registration : ::testing::Test {
    // The tests expect memid 77 and token "tok-123" in the requests. Neither is entered on this
    // screen; both belong to the signed-in state prepared here and in reachHome.
    AppHarness h{signin::rememberedAgent()};
    void SetUp() override {
        signin::reachHome(h);
        h.tapText("แนะนำเลย!");
        // The slide to this screen takes 400 ms, so 450 ms leaves it finished. If the scene is
        // still wrong, the fatal assertion in SetUp keeps the test body from running.
        h.advance(450);
        ASSERT_EQ(h.scene(), "view.createshop");
    }
    // The three fields are looked up by placeholder on each call, so after leaving and coming back
    // a test gets the fields of the current visit and not those of the old one.
    std::shared_ptr<engine::TextField> name() { return h.field("กรอกชื่อร้านค้า"); }
    std::shared_ptr<engine::TextField> mobile() { return h.field("กรอกเบอร์มือถือ 10 หลัก"); }
    std::shared_ptr<engine::TextField> otp() { return h.field("รหัส OTP"); }
    void fill(const char* shopName, const char* number) {
        h.type(*name(), shopName);
        h.type(*mobile(), number);
    }
    void requestOtp() { h.tapText("รับ OTP"); }
    // With all three fields filled this sends verifyotp, not createshop. A test that wants to
    // reach createshop must script an accepted verifyotp first.
    void create() { h.tapText("สร้างร้านค้า"); }
    // The reference shown after "รหัสอ้างอิง : ".
    std::string reference() {
        auto label = h.shownText("รหัสอ้างอิง : ");
        if (!label) return "";
        // Label and value are separate texts, so the value is taken as the text that directly
        // follows the label. This relies on the order in which the screen lists its texts; a text
        // put between the two would be returned instead. A label with nothing after it gives an
        // empty string.
        const auto texts = h.allShownTexts();
        const auto it = std::find(texts.begin(), texts.end(), "รหัสอ้างอิง : ");
        return it + 1 == texts.end() ? "" : *(it + 1);
    }
    // Both parts must be visible, the sentence before the number and the unit after it. The number
    // itself is left to the tests.
    bool waiting() { return h.shows(kWaitLine) && h.shows("วินาที"); }
    // The button is hit by position, so this point has to follow if the button moves.
    void back() { h.tapAt(30, 40); }
    // An OTP sent with the reference and the transaction; the countdown runs from then.
    void receiveOtp(const char* ref = "AB12", const char* transaction = "tx-1") {
        // Name and mobile number must be filled in before this is called, because an empty field
        // stops the request. The reply has no delay, and the 1 ms step in the end lets it arrive.
        h.platform().reply("requestotp", ScriptedReply::json(otpSent(ref, transaction)));
        requestOtp();
        h.advance(1);
    }
};

}  // namespace

TEST_F(Registration, StartsWithEmptyFieldsTheReferenceDashAndTheOtpButton) {
    EXPECT_TRUE(h.shows("แนะนำร้านค้าใหม่"));
    for (const char* text : {"ชื่อร้านค้าที่คุณแนะนำ", "เบอร์มือถือเจ้าของร้านค้า", "รหัสรักษาความปลอดภัย(OTP)",
                             "*กรุณาแตะปุ่ม รับ OTP เพื่อรับรหัสรักษาความปลอดภัย", "รับ OTP", "สร้างร้านค้า"})
        EXPECT_TRUE(h.shows(text)) << text;
    // The dash stands for "no reference yet". It is also what verifyotp sends as ref when no OTP
    // was requested.
    EXPECT_EQ(reference(), "-");
    EXPECT_FALSE(waiting());
    // The order is name, mobile, OTP. The focus test below relies on it when it addresses fields
    // by index.
    ASSERT_EQ(h.fields().size(), 3u);
    for (auto& field : h.fields()) EXPECT_EQ(field->text(), "");
    EXPECT_EQ(name()->keyboard, engine::Keyboard::Default);
    EXPECT_EQ(mobile()->keyboard, engine::Keyboard::Number);
    EXPECT_EQ(otp()->keyboard, engine::Keyboard::Number);
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), -1) << "home is gone";
}

TEST_F(Registration, FieldsCutTheirTextBackToTheirLimitInCharacters) {
    // One under, at and one over each limit. Thai digits are not on the number keyboard: they
    // never get in, and what does is cut back to the limit.
    struct Case { const char* placeholder; std::string typed; std::string kept; };
    // The name has no limit within this length, so its row expects the whole text back.
    const std::string longName = "ร้านกาแฟสดบ้านสวนริมน้ำเจ้าพระยาสาขาที่หนึ่งร้อยยี่สิบสาม";
    // In the mixed row the two Thai digits drop out of 08๑๒3456789012, which leaves the twelve
    // digits 083456789012, and the first ten of them, 0834567890, stay. Filtering therefore comes
    // before cutting: cutting first would leave only eight digits.
    for (const auto& c : {Case{"กรอกเบอร์มือถือ 10 หลัก", "081234567", "081234567"},
                          Case{"กรอกเบอร์มือถือ 10 หลัก", "0812345678", "0812345678"},
                          Case{"กรอกเบอร์มือถือ 10 หลัก", "08123456789", "0812345678"},
                          Case{"กรอกเบอร์มือถือ 10 หลัก", "08๑๒3456789012", "0834567890"},
                          Case{"รหัส OTP", "12345", "12345"},
                          Case{"รหัส OTP", "123456", "123456"},
                          Case{"รหัส OTP", "1234567", "123456"},
                          Case{"รหัส OTP", "๑๒๓๔๕๖๗", ""},
                          Case{"กรอกชื่อร้านค้า", longName, longName}}) {
        auto field = h.field(c.placeholder);
        ASSERT_TRUE(field);
        // Several rows use the same field, and without this the text of the previous row would
        // still be in it.
        h.clear(*field);
        h.type(*field, c.typed);
        EXPECT_EQ(field->text(), c.kept) << c.placeholder << " " << c.typed;
    }
}

TEST_F(Registration, AnEmptyFieldOnlyTakesTheFocusAndNothingIsSent) {
    // The member focused is the index in h.fields() of the field that must get the focus. The OTP
    // button looks only at name and number, so its rows leave the code empty and still expect 0 or
    // 1.
    struct Case { const char* button; const char* shopName; const char* number; const char* code; size_t focused; };
    for (const auto& c : {Case{"รับ OTP", "", "0812345678", "", 0}, Case{"รับ OTP", "ร้านดี", "", "", 1},
                          Case{"สร้างร้านค้า", "", "0812345678", "123456", 0},
                          Case{"สร้างร้านค้า", "ร้านดี", "", "123456", 1},
                          Case{"สร้างร้านค้า", "ร้านดี", "0812345678", "", 2}}) {
        auto fields = h.fields();
        for (auto& field : fields) {
            h.clear(*field);
            field->setFocus(false);
        }
        h.type(*fields[0], c.shopName);
        h.type(*fields[1], c.number);
        h.type(*fields[2], c.code);
        // Focus is taken away again after typing, so that whatever is focused after the tap was
        // focused by the button.
        for (auto& field : fields) field->setFocus(false);
        // Requests are compared with the count before the tap, because the list keeps growing and
        // is not empty to begin with.
        const size_t sent = h.platform().requests().size();
        h.tapText(c.button);
        EXPECT_EQ(h.platform().requests().size(), sent) << c.button << " " << c.focused;
        EXPECT_TRUE(h.platform().alerts().empty());
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i]->focused(), i == c.focused) << c.button << ": field " << i;
    }
}

TEST_F(Registration, AnOtpRequestShowsTheReferenceAndCountsDownSixtySecondsOnTheButtonsPlace) {
    // The 300 ms delay leaves time to see the activity indicator while the request is under way.
    h.platform().reply("requestotp", ScriptedReply::json(otpSent("AB12", "tx-1"), 300));
    fill("ร้านดี", "0812345678");
    requestOtp();
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    const auto request = h.platform().lastRequestTo("requestotp");
    ASSERT_TRUE(request);
    // The whole body is compared, so an additional key fails the test as much as a missing one.
    EXPECT_EQ(*request->json, (engine::Json{{"memid", 77}, {"token", "tok-123"}, {"shopname", "ร้านดี"},
                                            {"mobile", "0812345678"}}));
    h.advance(300);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_EQ(reference(), "AB12");
    EXPECT_FALSE(h.shows("รับ OTP"));
    EXPECT_TRUE(waiting());
    EXPECT_TRUE(h.shows("60"));

    h.advance(1000);
    EXPECT_TRUE(h.shows("59"));
    // From 59, another 57 seconds lead to 2, shown with two digits as "02". Together the steps are
    // 1 + 57 + 1 + 1 = 60 seconds from the arrival of the reply.
    h.advance(57000);
    EXPECT_TRUE(h.shows("02"));
    h.advance(1000);
    EXPECT_TRUE(h.shows("01"));
    EXPECT_FALSE(h.shows("รับ OTP")) << "only at 00 does the button come back";
    h.advance(1000);
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(h.shows("รับ OTP"));
    EXPECT_EQ(reference(), "AB12") << "the last reference stays";
    EXPECT_FALSE(h.engine().timers().nextDue()) << "the countdown has ended";
}

TEST_F(Registration, ANewRequestReplacesTheReferenceAndTheTransaction) {
    fill("ร้านดี", "0812345678");
    receiveOtp("AB12", "tx-1");
    // The button is hidden during the countdown. The full 60 seconds must pass before receiveOtp
    // can tap it a second time.
    h.advance(60000);
    receiveOtp("CD34", "tx-2");
    EXPECT_EQ(reference(), "CD34");
    EXPECT_TRUE(waiting());

    // A refusal ends the flow at verifyotp; only the body of that request matters here.
    h.platform().reply("verifyotp", ScriptedReply::json(refused("3002", "รหัส OTP ไม่ถูกต้อง")));
    h.type(*otp(), "482913");
    create();
    const auto verify = h.platform().lastRequestTo("verifyotp");
    ASSERT_TRUE(verify);
    EXPECT_EQ(*verify->json, (engine::Json{{"memid", 77}, {"token", "tok-123"}, {"transactionid", "tx-2"},
                                           {"ref", "CD34"}, {"otp", "482913"}}));
}

TEST_F(Registration, OfSeveralRecordsTheFirstCountsAndNoRecordChangesNothing) {
    fill("ร้านดี", "0812345678");
    // The reply counts as a success but its list is empty: the dash and the button stay, no
    // countdown starts and no alert appears.
    h.platform().reply("requestotp", ScriptedReply::json({{"returnCode", "0000"}, {"returnInfo", engine::Json::array()}}));
    requestOtp();
    h.advance(1);
    EXPECT_EQ(reference(), "-");
    EXPECT_TRUE(h.shows("รับ OTP"));
    EXPECT_FALSE(waiting());
    EXPECT_TRUE(h.platform().alerts().empty());

    h.platform().reply("requestotp",
                       ScriptedReply::json({{"returnCode", "0000"},
                                            {"returnInfo", {{{"refOtp", "FIRST"}, {"transactionId", "tx-a"}},
                                                            {{"refOtp", "SECOND"}, {"transactionId", "tx-b"}}}}}));
    requestOtp();
    h.advance(1);
    EXPECT_EQ(reference(), "FIRST");
    EXPECT_EQ(h.shownTexts("60").size(), 1u) << "one countdown";
    h.platform().reply("verifyotp", ScriptedReply::json(refused("3002", "x")));
    h.type(*otp(), "111111");
    create();
    // The transaction must come from the same record as the reference on the screen, so FIRST goes
    // with tx-a.
    EXPECT_EQ(h.platform().lastRequestTo("verifyotp")->json->at("transactionid"), "tx-a");
}

TEST_F(Registration, CreatingBeforeAnyOtpSendsTheDashWithoutATransactionAndShowsTheRefusal) {
    h.platform().reply("verifyotp", ScriptedReply::json(refused("3001", "กรุณาขอรหัส OTP ก่อน"), 100));
    fill("ร้านดี", "0812345678");
    h.type(*otp(), "123456");
    create();
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    const auto verify = h.platform().lastRequestTo("verifyotp");
    ASSERT_TRUE(verify);
    // Without an OTP reply the key transactionid is absent altogether, not null or empty.
    EXPECT_EQ(*verify->json, (engine::Json{{"memid", 77}, {"token", "tok-123"}, {"ref", "-"}, {"otp", "123456"}}));
    h.advance(100);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "แจ้งเตือน");
    EXPECT_EQ(alert->message, "กรุณาขอรหัส OTP ก่อน");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(h.platform().lastRequestTo("createshop"));
}

TEST_F(Registration, RefusalsKeepWhatWasTypedTheReferenceAndTheCountdown) {
    fill("ร้านดี", "0812345678");
    receiveOtp("AB12", "tx-1");
    // About 55 seconds are left after this, and each round below takes 1 ms, so a countdown that
    // has vanished can only have been stopped by the refusal.
    h.advance(5000);
    h.type(*otp(), "000000");
    struct Case { const char* operation; const char* message; };
    for (const auto& c : {Case{"verifyotp", "รหัส OTP ไม่ถูกต้อง"}, Case{"createshop", "ไม่สามารถสร้างร้านค้าได้"}}) {
        // The second round needs an accepted verifyotp, otherwise the press would never get as far
        // as createshop. The string_view makes this a comparison of characters and not of
        // pointers.
        if (std::string_view(c.operation) == "createshop")
            h.platform().reply("verifyotp", ScriptedReply::json(accepted()));
        h.platform().reply(c.operation, ScriptedReply::json(refused("3003", c.message)));
        create();
        h.advance(1);
        ASSERT_TRUE(h.platform().lastAlert());
        EXPECT_EQ(h.platform().lastAlert()->message, c.message) << c.operation;
        EXPECT_EQ(name()->text(), "ร้านดี");
        EXPECT_EQ(mobile()->text(), "0812345678");
        EXPECT_EQ(otp()->text(), "000000");
        EXPECT_EQ(reference(), "AB12");
        EXPECT_TRUE(waiting());
        EXPECT_EQ(h.scene(), "view.createshop");
    }
}

TEST_F(Registration, ACreatedShopOpensTheEditorFromTheRightWithItsNameAndIdentifier) {
    fill("ร้านดี", "0812345678");
    receiveOtp("AB12", "tx-1");
    h.platform().reply("verifyotp", ScriptedReply::json(accepted(), 100));
    h.platform().reply("createshop", ScriptedReply::json(shopCreated(5021), 100));
    h.platform().reply("shopdetail", ScriptedReply::json(accepted()));  // the editor loads the new shop
    h.type(*otp(), "482913");
    create();
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    h.advance(100);
    const auto created = h.platform().lastRequestTo("createshop");
    ASSERT_TRUE(created);
    EXPECT_EQ(*created->json, (engine::Json{{"memid", 77}, {"token", "tok-123"}, {"shopname", "ร้านดี"},
                                            {"mobile", "0812345678"}}));
    EXPECT_TRUE(h.platform().activityIndicatorShown()) << "the indicator stays on while the shop is created";
    h.advance(100);
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.editshop",
                                                {{"title", "รายละเอียดร้านค้าใหม่"},
                                                 {"shopName", "ร้านดี"},
                                                 {"shopid", 5021},
                                                 {"page", "createshop"}},
                                                Effect::SlideLeft,
                                                400}));
    h.advance(450);
    EXPECT_EQ(h.scene(), "view.editshop");
    EXPECT_TRUE(h.platform().alerts().empty());
    EXPECT_FALSE(h.app().db.GET_DATA("shopid")) << "nothing is stored on the phone";
}

TEST_F(Registration, AfterARefusedCreationTheNextPressVerifiesAgainFirst) {
    fill("ร้านดี", "0812345678");
    receiveOtp();
    h.type(*otp(), "482913");
    h.platform().reply("verifyotp", ScriptedReply::json(accepted()));
    h.platform().reply("createshop", ScriptedReply::json(refused("3004", "ชื่อร้านค้าซ้ำ")));
    create();
    h.advance(1);
    EXPECT_EQ(h.platform().lastAlert()->message, "ชื่อร้านค้าซ้ำ");

    // This reply is held back for 50 ms so that the counts below are taken while the second
    // verification is still open: two verifyotp requests, but still only the one createshop from
    // before.
    h.platform().reply("verifyotp", ScriptedReply::json(accepted(), 50));
    h.platform().reply("createshop", ScriptedReply::json(shopCreated("5022")));
    create();
    EXPECT_EQ(h.platform().requestsTo("verifyotp").size(), 2u);
    EXPECT_EQ(h.platform().requestsTo("createshop").size(), 1u) << "not before the OTP is accepted again";
    h.advance(60);
    EXPECT_EQ(h.platform().requestsTo("createshop").size(), 2u);
    ASSERT_TRUE(h.lastSceneChange());
    EXPECT_EQ(h.lastSceneChange()->params.at("shopid"), "5022");
}

TEST_F(Registration, ACreationWithoutAShopIdentifierStaysAndSaysSo) {
    fill("ร้านดี", "0812345678");
    h.type(*otp(), "482913");
    h.platform().reply("verifyotp", ScriptedReply::json(accepted()));
    // This is a success code without returnInfo, so there is no identifier to open the editor
    // with.
    h.platform().reply("createshop", ScriptedReply::json(accepted()));
    create();
    // The wait is longer than the 400 ms of a scene change, so a wrongly started one would be
    // complete by now.
    h.advance(500);
    EXPECT_EQ(h.scene(), "view.createshop");
    ASSERT_TRUE(h.platform().lastAlert());
    EXPECT_EQ(h.platform().lastAlert()->title, "แจ้งเตือน");
}

TEST_F(Registration, ATransportFailureShowsOnlyTheClientsAlertAndChangesNothing) {
    fill("ร้านดี", "0812345678");
    // Here no reply comes at all, unlike a refusal, so the alert text is the app's own
    // network_error and not a message from the server. Exactly one alert may appear.
    h.platform().reply("requestotp", ScriptedReply::failure());
    requestOtp();
    h.advance(1);
    ASSERT_EQ(h.platform().alerts().size(), 1u);
    EXPECT_EQ(h.platform().lastAlert()->message, h.app().dict("network_error"));
    EXPECT_EQ(reference(), "-");
    EXPECT_TRUE(h.shows("รับ OTP"));
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Registration, BackDuringTheCountdownStopsItAndTheNextVisitStartsAfresh) {
    fill("ร้านดี", "0812345678");
    receiveOtp("AB12", "tx-1");
    h.advance(10000);
    back();
    // The parameters lead back to the recommend page from which the screen was opened; the checks
    // below find both tab bars at index 0.
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.home", {{"scenes", "invite"}, {"page", "invitehome"}},
                                                Effect::SlideDown, 400}));
    h.advance(450);
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 0);
    EXPECT_TRUE(h.shows("แนะนำเลย!"));
    EXPECT_FALSE(h.engine().timers().nextDue()) << "the countdown stopped with the screen";

    h.tapText("แนะนำเลย!");
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.createshop", {}, Effect::SlideUp, 400}));
    h.advance(450);
    EXPECT_EQ(reference(), "-");
    EXPECT_TRUE(h.shows("รับ OTP"));
    EXPECT_FALSE(waiting());
    for (auto& field : h.fields()) EXPECT_EQ(field->text(), "");
    // The first countdown had some 50 seconds left when the screen was closed. Had it survived, it
    // would show or end within this minute.
    h.advance(60000);
    EXPECT_TRUE(h.shows("รับ OTP"));
    EXPECT_FALSE(waiting());

    // The reply only ends the flow; the check is on the request, which must look like one sent
    // before any OTP.
    h.platform().reply("verifyotp", ScriptedReply::json(refused("3001", "x")));
    fill("ร้านดี", "0812345678");
    h.type(*otp(), "123456");
    create();
    EXPECT_FALSE(h.platform().lastRequestTo("verifyotp")->json->contains("transactionid"))
        << "the last visit's transaction is gone";
}

// Three visits are each left while a request is open: an OTP that would start the countdown, a
// verification that would trigger createshop, and a refusal that would raise an alert.
TEST_F(Registration, RepliesAfterTheScreenWasLeftDoNothing) {
    fill("ร้านดี", "0812345678");
    h.platform().reply("requestotp", ScriptedReply::json(otpSent("AB12", "tx-1"), 1000));
    requestOtp();
    back();
    // This covers both the slide home (400 ms) and the reply due after 1000 ms, so the reply
    // arrives when the screen has already gone.
    h.advance(1500);
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_TRUE(h.platform().alerts().empty());
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_FALSE(h.engine().timers().nextDue()) << "no countdown for a screen that is gone";

    h.tapText("แนะนำเลย!");
    h.advance(450);
    fill("ร้านดี", "0812345678");
    h.type(*otp(), "123456");
    h.platform().reply("verifyotp", ScriptedReply::json(accepted(), 1000));
    create();
    back();
    h.advance(1500);
    EXPECT_FALSE(h.platform().lastRequestTo("createshop")) << "no shop is created for a screen that is gone";
    EXPECT_EQ(h.scene(), "view.home");

    h.platform().reply("requestotp", ScriptedReply::json(refused("3005", "ส่ง OTP ไม่ได้"), 1000));
    h.tapText("แนะนำเลย!");
    h.advance(450);
    fill("ร้านดี", "0812345678");
    requestOtp();
    back();
    h.advance(1500);
    EXPECT_TRUE(h.platform().alerts().empty()) << "no alert over the screen that follows";
}

TEST_F(Registration, OnlyTheOtpFieldSlidesTheScreenUpAndTheBackgroundBringsItBack) {
    // The label is looked up on every call, so each reading gives its current position during the
    // slide.
    const auto titleTop = [&] { return h.shownText("รหัสรักษาความปลอดภัย(OTP)")->contentBounds().yMin; };
    const double before = titleTop();
    h.type(*name(), "ร");
    h.type(*mobile(), "0");
    // This is longer than the 200 ms slide, so any movement caused by the first two fields would
    // be complete.
    h.advance(250);
    EXPECT_DOUBLE_EQ(titleTop(), before);
    otp()->beginEditingFromUser();
    h.advance(100);
    // Halfway through the slide the title must not have covered the full distance yet; a jump
    // without animation fails here.
    EXPECT_GT(titleTop(), before - 0.3 * h.app().myapp.height) << "it takes 200 ms";
    h.advance(150);
    EXPECT_NEAR(before - titleTop(), 0.3 * h.app().myapp.height, 1e-6);
    // The screen now sits 0.3 of its height higher, so its lower edge is at 0.7. With a height of
    // 1000 the tap is at 680, which is 980 on the unshifted screen, 20 above the edge.
    h.tapAt(h.app().myapp.centerX, 0.7 * h.app().myapp.height - 20);  // the background below the form
    h.advance(250);
    EXPECT_NEAR(titleTop(), before, 1e-6);
    EXPECT_FALSE(otp()->focused());
}

TEST_F(Registration, TypedTextNeverReachesTheLog) {
    fill("ร้านดี", "0812345678");
    receiveOtp();
    h.platform().reply("verifyotp", ScriptedReply::json(refused("3002", "x")));
    h.type(*otp(), "482913");
    create();
    h.advance(1);
    // requestotp carried the name and the number and verifyotp the code, so each of the three
    // values has gone out in a request by the time the log is searched.
    for (const char* typed : {"482913", "ร้านดี", "0812345678"})
        EXPECT_EQ(h.platform().logText().find(typed), std::string::npos) << typed;
}

// The transaction and the new shop's identifier go back as the service sent them, text or number.
TEST_F(Registration, TheTransactionAndTheShopIdentifierKeepTheirType) {
    for (const engine::Json& id : {engine::Json(9001), engine::Json("9001")}) {
        ASSERT_EQ(h.scene(), "view.createshop");
        fill("ร้านดี", "0812345678");
        engine::Json sent = otpSent("AB12", "");
        sent["returnInfo"][0]["transactionId"] = id;
        h.platform().reply("requestotp", ScriptedReply::json(sent));
        requestOtp();
        h.advance(1);
        h.platform().reply("verifyotp", ScriptedReply::json(accepted()));
        h.platform().reply("createshop", ScriptedReply::json(shopCreated(id)));
        h.platform().reply("shopdetail", ScriptedReply::json(accepted()));
        h.type(*otp(), "482913");
        create();
        h.advance(500);
        EXPECT_EQ(h.platform().lastRequestTo("verifyotp")->json->at("transactionid"), id) << id;
        ASSERT_EQ(h.scene(), "view.editshop") << id;
        EXPECT_EQ(h.params().at("shopid"), id) << id;
        EXPECT_EQ(h.platform().lastRequestTo("shopdetail")->json->at("shopid"), id) << id;
        h.app().scenes().gotoScene("view.home", {engine::Effect::None, 0, {{"scenes", "invite"}, {"page", "invitehome"}}});
        h.advance(50);
        h.tapText("แนะนำเลย!");
        h.advance(450);
    }
}

#include "app/app.h"
#include "signin_replies.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

using engine::Effect;
using fake::ScriptedReply;
using testkit::AppHarness;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

// The sign-in screen of a first launch, or of an agent whose number is remembered.
struct LoginScreen {
    AppHarness h;
    // The store is handed over before launch, so a remembered number is there when the app starts.
    // By 3300 ms the launch must have reached the sign-in screen. EXPECT is used because
    // googletest's ASSERT macros return from the function and cannot stand in a constructor.
    explicit LoginScreen(std::map<std::string, std::string> store = {}) : h({.store = std::move(store)}) {
        h.launch();
        h.advance(3300);
        EXPECT_EQ(h.scene(), "view.login");
    }
    std::shared_ptr<engine::TextField> mobile() { return h.fields().at(0); }
    // Needs showFields first: until two seconds have passed the screen has one field, so there is
    // no index 1.
    std::shared_ptr<engine::TextField> pin() { return h.fields().at(1); }
    void showFields() { h.advance(2000); }
    // Taps without moving the clock, so a caller can look at the pending request before its reply.
    void signIn() { h.tapText(h.app().dict("loginlabel")); }
};

}  // namespace

TEST(Login, ShowsItsTextsAndTheVersionLabelEndingInASpace) {
    LoginScreen s;
    EXPECT_TRUE(s.h.shows("Orvani"));
    EXPECT_TRUE(s.h.shows("ลืมรหัสผ่าน"));
    EXPECT_TRUE(s.h.shows(s.h.app().dict("loginlabel")));
    EXPECT_TRUE(s.h.shows("Version 1.0.10 pro "));
}

TEST(Login, ThePinFieldAppearsAfterTwoSecondsButItsPlaceholderAtOnce) {
    LoginScreen s;
    EXPECT_EQ(s.h.fields().size(), 1u);
    EXPECT_TRUE(s.h.shows(s.h.app().dict("pws")));
    s.showFields();
    EXPECT_EQ(s.h.fields().size(), 2u);
    EXPECT_TRUE(s.pin()->secure);
}

TEST(Login, FieldsKeepTheirMaximumLengthWhileTypingAndSendWhatTheyKeep) {
    // One under, at and one over each limit.
    struct Case { const char* mobile; const char* pin; const char* keptMobile; const char* keptPin; };
    LoginScreen s;
    s.showFields();
    for (const auto& c : {Case{"081234567", "123", "081234567", "123"}, Case{"0812345678", "1234", "0812345678", "1234"},
                          Case{"08123456789", "12345", "0812345678", "1234"}}) {
        // A refusal keeps the app on this screen, which lets one LoginScreen serve the three
        // cases.
        s.h.platform().reply("memberlogin", ScriptedReply::json(signin::refused("x")));
        // The texts survive a refusal, so without clearing them the next case would type onto the
        // old ones.
        s.h.clear(*s.mobile());
        s.h.clear(*s.pin());
        s.h.type(*s.mobile(), c.mobile);
        s.h.type(*s.pin(), c.pin);
        // The 11 digits 08123456789 keep their first ten and the PIN 12345 becomes 1234; the
        // request must carry the shortened values.
        EXPECT_EQ(s.mobile()->text(), c.keptMobile);
        EXPECT_EQ(s.pin()->text(), c.keptPin);
        s.signIn();
        const auto request = s.h.platform().lastRequestTo("memberlogin");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->json->at("username"), c.keptMobile);
        EXPECT_EQ(request->json->at("password"), c.keptPin);
        // Lets the refusal come in before the next round signs in again.
        s.h.advance(10);
    }
}

TEST(Login, ThePlaceholderFollowsTheFieldWithoutARememberedNumber) {
    LoginScreen s;
    const std::string hint = s.h.app().dict("username");
    EXPECT_TRUE(s.h.shows(hint));
    s.h.type(*s.mobile(), "0");
    EXPECT_FALSE(s.h.shows(hint));
    s.h.clear(*s.mobile());
    EXPECT_TRUE(s.h.shows(hint));
}

TEST(Login, ARememberedNumberFillsTheFieldAndHasNoPlaceholderEvenWhenCleared) {
    LoginScreen s(std::map<std::string, std::string>{{"username", "0812345678"}});
    EXPECT_EQ(s.mobile()->text(), "0812345678");
    // After a first launch, clearing brings the hint back, but not here: the placeholder depends
    // on the remembered number, not just on the field being empty.
    s.h.clear(*s.mobile());
    EXPECT_FALSE(s.h.shows(s.h.app().dict("username")));
}

TEST(Login, EditingSlidesTheScreenUpAndTouchingTheBackgroundBringsItBack) {
    LoginScreen s;
    const double before = s.h.shownText("Orvani")->contentBounds().yMin;
    s.mobile()->beginEditingFromUser();
    s.h.advance(250);
    const double up = s.h.shownText("Orvani")->contentBounds().yMin;
    // The y axis points down, so moving up makes yMin smaller; on a height of 500 the title would
    // rise by 150.
    EXPECT_NEAR(before - up, 0.3 * s.h.app().myapp.height, 1e-6);
    s.h.tapAt(20, 100);  // the background, where the keyboard does not cover it
    s.h.advance(250);
    EXPECT_NEAR(s.h.shownText("Orvani")->contentBounds().yMin, before, 1e-6);
}

TEST(Login, EmptyFieldsAreRefusedBeforeAnythingIsSent) {
    struct Case { const char* mobile; const char* pin; const char* message; };
    // A null message means that the expected text comes from the dictionary, which needs a running
    // app.
    for (const auto& c : {Case{"", "1234", "กรุณากรอกเบอร์มือถือ"}, Case{"0812345678", "", nullptr}}) {
        // A fresh screen for each case, so the alert and the empty request list belong to that
        // case alone.
        LoginScreen s;
        s.showFields();
        s.h.type(*s.mobile(), c.mobile);
        s.h.type(*s.pin(), c.pin);
        s.signIn();
        const auto alert = s.h.platform().lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title, s.h.app().dict("warning"));
        EXPECT_EQ(alert->message, c.message ? c.message : s.h.app().dict("chkusepws"));
        EXPECT_EQ(alert->buttons, std::vector<std::string>{s.h.app().dict("ok")});
        EXPECT_TRUE(s.h.platform().requests().empty());
    }
}

TEST(Login, AcceptedSignInStoresItAndEntersHome) {
    LoginScreen s;
    s.showFields();
    s.h.platform().reply("memberlogin", ScriptedReply::json(signin::accepted(), 50));
    s.h.platform().reply("getmemberinfo", ScriptedReply::json(signin::memberInfo(), 50));
    s.h.type(*s.mobile(), "0812345678");
    s.h.type(*s.pin(), "123");  // the service decides on a short PIN
    s.signIn();
    EXPECT_TRUE(s.h.platform().activityIndicatorShown());
    // Two replies of 50 each and a cross-fade of 200 make 300, so 400 is past the whole chain.
    s.h.advance(400);
    EXPECT_EQ(s.h.lastSceneChange(),
              (SceneChange{"view.home", {{"scenes", "invite"}, {"page", "invitehome"}}, Effect::CrossFade, 200}));
    EXPECT_EQ(s.h.scene(), "view.home");
    EXPECT_EQ(s.h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(s.h.markedTab(TabBarOf::Recommendation), 0);
    EXPECT_EQ(s.h.platform().lastRequestTo("memberlogin")->json->at("password"), "123");
    auto& db = s.h.app().db;
    EXPECT_EQ(db.GET_DATA("username"), "0812345678");
    EXPECT_EQ(s.h.storedPin(), "123");
    // Written on acceptance; the refusal and late-reply tests look for its absence to show that
    // the sign-in did not go through.
    EXPECT_EQ(db.GET_DATA("user_type"), "username");
    EXPECT_EQ(s.h.platform().keychain().at("password"), "123") << "the PIN lives in protected storage";
    EXPECT_EQ(s.h.app().myapp.chkusername, "0812345678");
    s.h.advance(500);
    EXPECT_EQ(s.h.engine().scenes().find("view.login"), nullptr) << "scenes left behind are discarded";
}

TEST(Login, ARefusalShowsTheServiceMessageAndKeepsTheFields) {
    LoginScreen s;
    s.showFields();
    s.h.platform().reply("memberlogin", ScriptedReply::json(signin::refused("เบอร์มือถือหรือรหัสผ่านไม่ถูกต้อง")));
    s.h.type(*s.mobile(), "0812345678");
    s.h.type(*s.pin(), "9999");
    s.signIn();
    s.h.advance(100);
    const auto alert = s.h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "เบอร์มือถือหรือรหัสผ่านไม่ถูกต้อง");
    // The literal OK, where the empty-field alert takes its button from the dictionary.
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(s.h.scene(), "view.login");
    EXPECT_EQ(s.pin()->text(), "9999");
    EXPECT_FALSE(s.h.app().db.GET_DATA("user_type"));
    EXPECT_FALSE(s.h.platform().activityIndicatorShown());
}

TEST(Login, ATransportFailureShowsOnlyTheClientsAlert) {
    LoginScreen s;
    s.showFields();
    s.h.platform().reply("memberlogin", ScriptedReply::failure());
    s.h.type(*s.mobile(), "0812345678");
    s.h.type(*s.pin(), "1234");
    s.signIn();
    s.h.advance(100);
    // Exactly one alert: the sign-in screen must not add its own to the one about the network.
    ASSERT_EQ(s.h.platform().alerts().size(), 1u);
    EXPECT_EQ(s.h.platform().lastAlert()->message, s.h.app().dict("network_error"));
    EXPECT_EQ(s.h.scene(), "view.login");
}

TEST(Login, AReplyAfterTheScreenWasLeftDoesNothing) {
    LoginScreen s;
    s.showFields();
    s.h.platform().reply("memberlogin", ScriptedReply::json(signin::accepted(), 1000));
    s.h.type(*s.mobile(), "0812345678");
    s.h.type(*s.pin(), "1234");
    s.signIn();
    // The reply is due after 1000 and the screen is left at once, so within the 1500 below it
    // finds its screen gone. Neither the second call nor a stored user type may follow.
    s.h.app().scenes().gotoScene("view.splash");
    s.h.advance(1500);
    EXPECT_FALSE(s.h.platform().lastRequestTo("getmemberinfo"));
    EXPECT_FALSE(s.h.app().db.GET_DATA("user_type"));
}

// A "0000" whose last record lacks a token or member identifier that later requests could carry
// is no sign-in: the general alert, nothing kept, the screen as it was.
TEST(Login, AnAcceptanceWithoutAUsableTokenOrMemberIdIsARefusal) {
    struct Case { const char* name; engine::Json token, memId; };
    const engine::Json absent = engine::Json::value_t::discarded;
    for (const auto& c : {Case{"no token", absent, 77}, Case{"an empty token", "", 77}, Case{"a null token", nullptr, 77},
                          Case{"a token that is a list", engine::Json::array({"t"}), 77},
                          Case{"no member identifier", "tok-123", absent}, Case{"an empty member identifier", "tok-123", ""},
                          Case{"a member identifier that is an object", "tok-123", engine::Json::object()}}) {
        LoginScreen s;
        s.showFields();
        engine::Json reply = signin::accepted();
        engine::Json& record = reply["returnInfo"].back();
        record.erase("memToken");
        record.erase("memId");
        if (!c.token.is_discarded()) record["memToken"] = c.token;
        if (!c.memId.is_discarded()) record["memId"] = c.memId;
        s.h.platform().reply("memberlogin", ScriptedReply::json(reply));
        s.h.type(*s.mobile(), "0812345678");
        s.h.type(*s.pin(), "1234");
        s.signIn();
        s.h.advance(500);
        ASSERT_EQ(s.h.platform().alerts().size(), 1u) << c.name;
        EXPECT_EQ(s.h.platform().lastAlert()->message, "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง") << c.name;
        EXPECT_EQ(s.h.scene(), "view.login") << c.name;
        EXPECT_FALSE(s.h.platform().lastRequestTo("getmemberinfo")) << c.name;
        EXPECT_FALSE(s.h.app().db.GET_DATA("user_type")) << c.name;
        EXPECT_FALSE(s.h.app().db.GET_DATA("username")) << c.name;
        EXPECT_FALSE(s.h.platform().keychain().contains("password")) << c.name;
        EXPECT_FALSE(s.h.app().myapp.signedIn()) << c.name;
        EXPECT_FALSE(s.h.platform().activityIndicatorShown()) << c.name;
    }
}

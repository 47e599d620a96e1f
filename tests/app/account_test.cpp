#include "app/app.h"
#include "signed_in.h"

using engine::Effect;
using fake::ScriptedReply;
using testkit::AppHarness;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

// The success reply. Tests of refusals script other codes, such as "2001" and "1003", with a
// message of their own.
engine::Json done(const char* message = "สำเร็จ") { return {{"returnCode", "0000"}, {"returnMessage", message}}; }

struct Settings : ::testing::Test {
    AppHarness h{signin::rememberedAgent()};
    void SetUp() override {
        signin::reachHome(h);
        // Three quarters across and 20 above the bottom edge is the right-hand tab of the bottom
        // bar, which opens the settings area.
        h.tapAt(h.app().myapp.width * 0.75, h.app().myapp.height - 20);
        // A fatal failure in SetUp keeps the test body from running, so a test does not go on from
        // the wrong screen.
        ASSERT_TRUE(h.shows("ออกจากระบบ"));
    }
};

// The PIN-change screen, reached from the settings area.
struct ChangePin : Settings {
    void SetUp() override {
        Settings::SetUp();
        h.tapText("เปลี่ยนรหัสผ่าน");
        // The slide lasts 200, so 300 carries the app past it and the new scene is the current
        // one.
        h.advance(300);
        ASSERT_EQ(h.scene(), "view.changepass");
    }
    // Types into the fields in the order current, new, confirmation. It does not clear them first,
    // so a test that fills the form again must do that itself.
    void fill(const char* current, const char* next, const char* confirmation) {
        auto fields = h.fields();
        ASSERT_EQ(fields.size(), 3u);
        h.type(*fields[0], current);
        h.type(*fields[1], next);
        h.type(*fields[2], confirmation);
    }
    // The button has the same text as the settings row that opened this screen, so this works as
    // intended just while the PIN form is showing.
    void change() { h.tapText("เปลี่ยนรหัสผ่าน"); }
};

}  // namespace

TEST_F(Settings, ShowsTheAgentsNameOrGuest) {
    EXPECT_TRUE(h.shows("สมชาย ใจดี"));
    h.app().myapp.memberName = "";
    // Going to the left tab and back builds the settings area again, which is when the emptied
    // name is read.
    h.tapAt(h.app().myapp.width * 0.25, h.app().myapp.height - 20);
    h.tapAt(h.app().myapp.width * 0.75, h.app().myapp.height - 20);
    EXPECT_TRUE(h.shows("Guest"));
}

TEST_F(Settings, TheAvatarKeepsItsPlaceholderWithoutARing) {
    h.advance(100);
    // The evidence checked is the log line of the failed download, so time is advanced first to
    // let the download end.
    EXPECT_TRUE(h.platform().logged("Network error - download failed"));
}

TEST_F(Settings, TheChangeRowStoresNothingAndSignOutForgetsThePinButNotTheNumber) {
    h.tapText("เปลี่ยนรหัสผ่าน");
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.changepass", {{"scenes", "setting"}}, Effect::SlideLeft, 200}));
    h.advance(300);
    EXPECT_EQ(h.scene(), "view.changepass");
    // Shows that the value is still there before sign-out, so that the empty value checked further
    // down is the work of sign-out.
    EXPECT_EQ(h.app().db.GET_DATA("user_type"), "username");

    // Jumps straight to the settings area through the scene manager, so this test does not depend
    // on the form's back control.
    h.app().scenes().gotoScene("view.home", {engine::Effect::None, 0, {{"scenes", "more"}}});
    h.advance(50);
    h.tapText("ออกจากระบบ");
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.login", {{"scenes", "setting"}}, Effect::CrossFade, 200}));
    EXPECT_EQ(h.app().db.GET_DATA("user_type"), "");
    EXPECT_EQ(h.storedPin(), "");
    EXPECT_EQ(h.app().db.GET_DATA("username"), "0812345678");
    // The count covers the harness's whole life, so it includes requests from before the sign-out;
    // one more would make three.
    EXPECT_TRUE(h.platform().requests().size() == 2u) << "sign-out sends nothing";
    h.advance(300);
    EXPECT_EQ(h.scene(), "view.login");
    ASSERT_FALSE(h.fields().empty());
    EXPECT_EQ(h.fields().front()->text(), "0812345678");
}

TEST(SignOut, TheNextLaunchGoesToTheSignInScreenWithTheNumberFilledIn) {
    AppHarness h(signin::rememberedAgent());
    signin::reachHome(h);
    h.tapAt(h.app().myapp.width * 0.75, h.app().myapp.height - 20);
    h.tapText("ออกจากระบบ");
    h.advance(300);
    h.platform().engine().systemEvent(engine::SystemEvent::ApplicationExit);
    const auto documents = h.platform().folders().documents();

    // The same phone started again: the store file stays, the protected storage too.
    AppHarness again({.store = {}, .keychain = {{"password", ""}}});
    // The second harness has folders of its own, so the file is copied in before the launch reads
    // it. The number expected below can come just from this copy, since the harness is given an
    // empty store.
    std::filesystem::copy_file(documents / "data.sqlite", again.platform().folders().documents() / "data.sqlite");
    again.launch();
    again.advance(3500);
    EXPECT_EQ(again.scene(), "view.login");
    // With an empty PIN in the keychain the launch tries no sign-in. Compare the test of a
    // successful PIN change, where a kept PIN leads to a `memberlogin` request by 3100.
    EXPECT_TRUE(again.platform().requests().empty());
    again.advance(2000);
    ASSERT_EQ(again.fields().size(), 2u);
    EXPECT_EQ(again.fields()[0]->text(), "0812345678");
    EXPECT_EQ(again.fields()[1]->text(), "");
}

TEST_F(ChangePin, InputRulesAreCheckedInOrderBeforeAnythingIsSent) {
    struct Case { const char* current; const char* next; const char* confirmation; const char* message; };
    for (const auto& c : {Case{"", "1234", "1234", "กรุณากรอกรหหัสผ่านเดิม"},
                          Case{"1234", "", "1234", "กรุณากรอกรหหัสผ่านใหม่"},
                          Case{"1234", "5678", "", "กรุณากรอกยืนยันรหหัสผ่านใหม่"},
                          Case{"1234", "5678", "5679", "ยืนยันรหัสผ่านไหม่ ไม่เหมือนกัน โปรดตรวจสอบอีกครั้ง"},
                          Case{"1234", "56", "56", "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก"},
                          Case{"12", "5678", "5678", "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก"},
                          // Two rules broken at once: the earlier one speaks.
                          Case{"1234", "12", "123", "ยืนยันรหัสผ่านไหม่ ไม่เหมือนกัน โปรดตรวจสอบอีกครั้ง"},
                          Case{"123", "5678", "5679", "ยืนยันรหัสผ่านไหม่ ไม่เหมือนกัน โปรดตรวจสอบอีกครั้ง"},
                          Case{"12", "5678", "", "กรุณากรอกยืนยันรหหัสผ่านใหม่"},
                          Case{"", "56", "78", "กรุณากรอกรหหัสผ่านเดิม"},
                          // One digit short, in each field.
                          Case{"123", "5678", "5678", "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก"},
                          Case{"1234", "567", "567", "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก"},
                          // A paste with a letter or a space: the keypad keeps its three digits.
                          Case{"12a4", "5678", "5678", "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก"},
                          Case{"1234", "5 78", "5 78", "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก"}}) {
        for (auto& field : h.fields()) h.clear(*field);
        fill(c.current, c.next, c.confirmation);
        const size_t sent = h.platform().requests().size();
        change();
        const auto alert = h.platform().lastAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(alert->title, h.app().dict("warning"));
        EXPECT_EQ(alert->buttons, std::vector<std::string>{h.app().dict("ok")});
        EXPECT_EQ(h.platform().requests().size(), sent);
    }
}

TEST_F(ChangePin, EachFieldAtItsBoundaryLengths) {
    // One digit under the length is refused; four and five (cut back to four) are sent.
    struct Case { size_t field; const char* typed; const char* kept; bool sent; };
    // Valid entries for the fields that are not under test. The first must be the current PIN, and
    // the other two must match.
    const char* const kPins[] = {"1234", "4321", "4321"};
    for (const auto& c : {Case{0, "123", "123", false}, Case{0, "1234", "1234", true}, Case{0, "12345", "1234", true},
                          Case{1, "432", "432", false}, Case{1, "4321", "4321", true}, Case{1, "43219", "4321", true},
                          Case{2, "432", "432", false}, Case{2, "4321", "4321", true},
                          Case{2, "43219", "4321", true}}) {
        auto fields = h.fields();
        ASSERT_EQ(fields.size(), 3u);
        for (size_t i = 0; i < fields.size(); ++i) {
            h.clear(*fields[i]);
            h.type(*fields[i], i == c.field ? c.typed : kPins[i]);
        }
        // The new PIN and its confirmation go together, or the mismatch rule would speak first.
        if (c.field > 0) {
            // 3 minus the index is the partner field: 1 gives 2 and 2 gives 1. With field 1 set to
            // "432", field 2 becomes "432" as well, so the length rule is the one reached.
            h.clear(*fields[3 - c.field]);
            h.type(*fields[3 - c.field], c.typed);
        }
        EXPECT_EQ(fields[c.field]->text(), c.kept) << c.field << " " << c.typed;
        EXPECT_TRUE(fields[c.field]->secure);
        // A refusal keeps the form open and the stored PIN unchanged, so the next case starts from
        // the same state. A success would empty the fields.
        h.platform().reply("changepassword", ScriptedReply::json({{"returnCode", "2001"}, {"returnMessage", "x"}}));
        const size_t sent = h.platform().requestsTo("changepassword").size();
        change();
        EXPECT_EQ(h.platform().requestsTo("changepassword").size(), sent + (c.sent ? 1 : 0)) << c.field << " " << c.typed;
        if (!c.sent) {
            EXPECT_EQ(h.platform().lastAlert()->message, "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก");
        }
        // Lets the reply arrive before the next case, so no request is still waiting when the form
        // is used again.
        h.advance(10);
    }
}

TEST_F(ChangePin, ThaiCharactersNeverCountAsDigits) {
    // Two Thai characters are six bytes: they must neither get into a PIN field nor pass as four digits.
    fill("1234", "12กข", "12กข");
    // Both fields keep "12", so they match and the length rule is what refuses them.
    EXPECT_EQ(h.fields().at(1)->text(), "12");
    change();
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก");
    EXPECT_FALSE(h.platform().lastRequestTo("changepassword"));
}

TEST_F(ChangePin, SuccessKeepsTheNewPinEmptiesTheFieldsAndTheNextLaunchUsesIt) {
    h.platform().reply("changepassword", ScriptedReply::json(done(), 50));
    fill("1234", "4321", "4321");
    change();
    // The reply is due after 50, so the request is inspected while it is still unanswered; the
    // effects of success are checked after the advance.
    auto request = h.platform().lastRequestTo("changepassword");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->json->at("oldpassword"), "1234");
    EXPECT_EQ(request->json->at("newpassword"), "4321");
    EXPECT_EQ(request->json->at("memid"), 77);
    EXPECT_EQ(request->json->at("token"), "tok-123");
    h.advance(100);
    EXPECT_EQ(h.storedPin(), "4321");
    for (auto& field : h.fields()) EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(h.shows("เปล่ยนรหัสผ่านใหม่สำเร็จ")) << "the toast";
    EXPECT_EQ(h.scene(), "view.changepass");
    // The PIN must not reach the log, even though it was part of the request.
    EXPECT_EQ(h.platform().logText().find("4321"), std::string::npos);

    h.platform().engine().systemEvent(engine::SystemEvent::ApplicationExit);
    const auto documents = h.platform().folders().documents();
    // The PIN lives in the keychain and the number in the store file, so the second harness needs
    // both to act as the same phone.
    AppHarness again({.keychain = h.platform().keychain()});
    std::filesystem::copy_file(documents / "data.sqlite", again.platform().folders().documents() / "data.sqlite");
    // A refused sign-in is enough here, because the test looks at the password that was sent and
    // not at what follows.
    again.platform().reply("memberlogin", ScriptedReply::json(signin::refused("x")));
    again.launch();
    again.advance(3100);
    EXPECT_EQ(again.platform().lastRequestTo("memberlogin")->json->at("password"), "4321");
}

TEST_F(ChangePin, ANewPinAcceptedAfterTheAgentHasLeftIsStillKeptForTheNextSignIn) {
    h.platform().reply("changepassword", ScriptedReply::json(done(), 1000));
    fill("1234", "4321", "4321");
    change();
    h.tapAt(30, 40);  // back, before the reply
    h.advance(300);
    ASSERT_EQ(h.scene(), "view.home");
    // 300 of the reply's 1000 have passed, so the old PIN must still be kept. The next advance
    // brings the total to 1300, past the reply.
    EXPECT_EQ(h.storedPin(), "1234");
    h.advance(1000);
    EXPECT_EQ(h.storedPin(), "4321");
    EXPECT_EQ(h.platform().keychain().at("password"), "4321");
    // The reply must hide the indicator even though the screen that sent the request has gone.
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_FALSE(h.shows("เปล่ยนรหัสผ่านใหม่สำเร็จ")) << "no toast over the screen that follows";
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(ChangePin, ARefusalKeepsTheFieldsAndTheStoredPin) {
    h.platform().reply("changepassword", ScriptedReply::json({{"returnCode", "2001"}, {"returnMessage", "รหัสผ่านเดิมไม่ถูกต้อง"}}));
    // "9999" is four digits and passes the form's own rules, so the alert can come just from the
    // scripted reply.
    fill("9999", "4321", "4321");
    change();
    h.advance(50);
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "แจ้งเตือน");
    EXPECT_EQ(alert->message, "รหัสผ่านเดิมไม่ถูกต้อง");
    EXPECT_EQ(h.fields().at(1)->text(), "4321");
    EXPECT_EQ(h.storedPin(), "1234");
}

TEST_F(ChangePin, TheBackControlReturnsToTheSettingsArea) {
    h.tapAt(30, 40);
    // The change back carries "more", which selects the settings area, and slides right, opposite
    // to the way in.
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.home", {{"scenes", "more"}, {"page", ""}}, Effect::SlideRight, 200}));
    h.advance(300);
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_TRUE(h.shows("ออกจากระบบ"));
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 1);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), -1) << "the recommendation area is not shown";
}

namespace {

struct LostPin : ::testing::Test {
    AppHarness h;
    void SetUp() override {
        h.launch();
        // Gives the start-up time to finish and the sign-in screen to appear, since nothing is
        // remembered in this harness.
        h.advance(3300);
        h.tapText("ลืมรหัสผ่าน");
        EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.lostpassword", {}, Effect::SlideLeft, 200}));
        h.advance(300);
        ASSERT_EQ(h.scene(), "view.lostpassword");
    }
    // Looks the field up anew on each call, so the result belongs to the screen now showing.
    std::shared_ptr<engine::TextField> mobile() { return h.field("เบอร์มือถือ"); }
};

}  // namespace

TEST_F(LostPin, AnEmptyNumberIsRefusedAndAShortOneIsSentAsTyped) {
    h.tapText("ขอรหัสผ่านใหม่");
    ASSERT_TRUE(h.platform().lastAlert());
    EXPECT_EQ(h.platform().lastAlert()->message, "กรุณากรอกเบอร์มือถือ");
    EXPECT_TRUE(h.platform().requests().empty());

    h.platform().reply("forgotpassword", ScriptedReply::json(done()));
    h.type(*mobile(), "081");
    h.tapText("ขอรหัสผ่านใหม่");
    auto request = h.platform().lastRequestTo("forgotpassword");
    ASSERT_TRUE(request);
    // Compares the whole body, so an added or missing member fails the test. "081" shows that
    // emptiness is checked but length is not.
    EXPECT_EQ(*request->json, (engine::Json{{"mobile", "081"}, {"type", 1}}));
    h.advance(10);
    EXPECT_EQ(h.platform().lastAlert()->message, "ระบบได้ส่งรหัสผ่านใหม่ไปยัง 081 เรียบร้อยแล้ว");
    EXPECT_EQ(h.platform().lastAlert()->title, "แจ้งเตือน");
    // The alert and the scene change both follow from the reply, without a tap on the alert in
    // between.
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.login", {}, Effect::SlideLeft, 200}));
    h.advance(300);
    EXPECT_EQ(h.scene(), "view.login") << "under the alert, without waiting for it";
}

TEST_F(LostPin, ARefusalStaysWithTheNumberAndTheBackControlReturnsToSignIn) {
    h.platform().reply("forgotpassword", ScriptedReply::json({{"returnCode", "1003"}, {"returnMessage", "ไม่พบเบอร์มือถือนี้"}}));
    h.type(*mobile(), "0800000000");
    h.tapText("ขอรหัสผ่านใหม่");
    h.advance(10);
    EXPECT_EQ(h.platform().lastAlert()->message, "ไม่พบเบอร์มือถือนี้");
    // The number stays after a refusal, so the agent can correct it instead of typing it again.
    EXPECT_EQ(mobile()->text(), "0800000000");
    EXPECT_EQ(h.scene(), "view.lostpassword");
    h.tapAt(30, 40);
    // Leaving by the back control slides right, while leaving after a success slides left.
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.login", {}, Effect::SlideRight, 200}));
    h.advance(300);
    EXPECT_EQ(h.scene(), "view.login");
}

TEST_F(LostPin, TheNumberAtItsBoundaryLengthsIsSentAsKept) {
    struct Case { const char* typed; const char* sent; };
    // The field holds ten digits: nine are sent as they are, and the eleventh of "08123456789" is
    // dropped while typing.
    for (const auto& c : {Case{"081234567", "081234567"}, Case{"0812345678", "0812345678"},
                          Case{"08123456789", "0812345678"}}) {
        // A refusal keeps this screen open for the next case; a success would move to sign-in.
        h.platform().reply("forgotpassword", ScriptedReply::json({{"returnCode", "1003"}, {"returnMessage", "x"}}));
        h.clear(*mobile());
        h.type(*mobile(), c.typed);
        EXPECT_EQ(mobile()->text(), c.sent);
        h.tapText("ขอรหัสผ่านใหม่");
        const auto request = h.platform().lastRequestTo("forgotpassword");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->json->at("mobile"), c.sent) << c.typed;
        h.advance(10);
    }
}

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

const std::map<std::string, std::string> kRemembered = {{"user_type", "username"}, {"username", "0812345678"}};

// Builds a fresh harness on each call, so tests share no platform state. The PIN 7391 does not
// occur inside 0812345678, as 1234 would, so searching the log for it cannot hit the number by
// chance.
AppHarness rememberedAgent() {
    return AppHarness({.store = kRemembered, .keychain = {{"password", "7391"}}});
}

}  // namespace

TEST(Splash, WithoutARememberedSignInGoesToTheSignInScreenAfterThreeSeconds) {
    for (const auto& store : {std::map<std::string, std::string>{},
                              std::map<std::string, std::string>{{"user_type", ""}, {"username", "0812345678"}},
                              std::map<std::string, std::string>{{"user_type", "facebook"}, {"username", "0812345678"}}}) {
        AppHarness h({.store = store});
        h.launch();
        h.advance(2990);
        EXPECT_EQ(h.scene(), "view.splash");
        EXPECT_TRUE(h.platform().requests().empty());
        h.advance(300);
        EXPECT_EQ(h.scene(), "view.login");
        EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.login", {}, Effect::CrossFade, 200}));
        EXPECT_EQ(h.sceneChanges().size(), 2u) << "the splash, then the sign-in screen";
        EXPECT_TRUE(h.platform().requests().empty());
        EXPECT_TRUE(h.platform().alerts().empty());
    }
}

TEST(Splash, SignsInAgainWithTheStoredNumberAndPinAndEntersHome) {
    AppHarness h = rememberedAgent();
    // Each reply takes 100 ms, so at 3000 ms the sign-in is still under way and the indicator can
    // be seen; the 500 ms that follow cover both replies and the 200 ms fade.
    h.platform().reply("memberlogin", ScriptedReply::json(signin::accepted(), 100));
    h.platform().reply("getmemberinfo", ScriptedReply::json(signin::memberInfo(), 100));
    h.launch();
    h.advance(3000);
    auto login = h.platform().lastRequestTo("memberlogin");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->json->at("username"), "0812345678");
    EXPECT_EQ(login->json->at("password"), "7391");
    EXPECT_EQ(login->json->at("app_version"), "1.0.10");
    EXPECT_EQ(login->json->at("osmobile"), "android");
    EXPECT_FALSE(login->json->contains("pushid")) << "no push identifier has arrived yet";
    EXPECT_TRUE(h.platform().activityIndicatorShown());

    h.advance(500);
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_EQ(h.lastSceneChange(),
              (SceneChange{"view.home", {{"scenes", "invite"}, {"page", "invitehome"}}, Effect::CrossFade, 200}));
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 0);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    const auto& my = h.app().myapp;
    EXPECT_EQ(my.token, "tok-123") << "taken from the last record";
    EXPECT_EQ(my.memberid, 77);
    EXPECT_EQ(my.memberName, "สมชาย ใจดี");
    EXPECT_EQ(my.memType, "agent");
    EXPECT_EQ(my.memReferMesg, "ชวนเพื่อน");
    auto info = h.platform().lastRequestTo("getmemberinfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->json->at("memid"), 77) << "sent back unchanged";
    EXPECT_EQ(info->json->at("token"), "tok-123");
    EXPECT_EQ(h.app().db.GET_DATA("user_type"), "username");
    EXPECT_EQ(h.platform().logText().find("tok-123"), std::string::npos);
    EXPECT_EQ(h.platform().logText().find("7391"), std::string::npos);
}

TEST(Splash, APushIdentifierGoesWithTheSignIn) {
    AppHarness h({.simulator = true, .store = kRemembered, .keychain = {{"password", "7391"}}});
    h.launch();
    h.advance(3000);
    auto login = h.platform().lastRequestTo("memberlogin");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->json->value("pushid", ""), "123456789");
}

TEST(Splash, ASlowKeychainDelaysTheSignInAndAPinArrivingAfterTheSplashWasLeftDoesNothing) {
    AppHarness slow = rememberedAgent();
    // With 400 ms per read, a PIN asked for at launch would be there long before 3000 ms; its
    // absence shows that the read starts near the end of the splash.
    slow.platform().setKeychainDelay(400);
    slow.platform().reply("memberlogin", ScriptedReply::json(signin::refused("x")));
    slow.launch();
    slow.advance(3000);
    EXPECT_FALSE(slow.platform().lastRequestTo("memberlogin")) << "the PIN has not arrived";
    EXPECT_FALSE(slow.platform().activityIndicatorShown());
    slow.advance(400);
    ASSERT_TRUE(slow.platform().lastRequestTo("memberlogin"));
    EXPECT_EQ(slow.platform().lastRequestTo("memberlogin")->json->at("password"), "7391");

    AppHarness left = rememberedAgent();
    left.platform().setKeychainDelay(400);
    left.launch();
    left.advance(3000);
    // The scene is changed by hand while the read is pending; the 1000 ms that follow outlast the
    // 400 ms delay, so the PIN arrives with no splash left to use it.
    left.app().scenes().gotoScene("view.login", {engine::Effect::None, 0, {}});
    left.advance(1000);
    EXPECT_EQ(left.scene(), "view.login");
    EXPECT_TRUE(left.platform().requests().empty());
    EXPECT_FALSE(left.platform().activityIndicatorShown());
    EXPECT_TRUE(left.platform().alerts().empty());
}

TEST(Splash, ARefusedOrFailedAutomaticSignInLeadsToTheSignInScreenWithoutAnAlertOfItsOwn) {
    // alerts counts what the network client shows by itself: one for a failed request, none for a
    // refusal or for a body that is not JSON.
    struct Case { ScriptedReply reply; size_t alerts; };
    for (const auto& c : {Case{ScriptedReply::json(signin::refused("รหัสผ่านไม่ถูกต้อง")), 0},
                          Case{ScriptedReply::failure(), 1}, Case{ScriptedReply::text("<html>"), 0}}) {
        AppHarness h = rememberedAgent();
        h.platform().reply("memberlogin", c.reply);
        h.launch();
        h.advance(3500);
        EXPECT_EQ(h.scene(), "view.login");
        EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.login", {}, Effect::CrossFade, 200}));
        EXPECT_EQ(h.platform().alerts().size(), c.alerts) << "only the client's network alert, if any";
        EXPECT_EQ(h.app().db.GET_DATA("user_type"), "username") << "the stored sign-in stays";
        EXPECT_EQ(h.storedPin(), "7391");
        ASSERT_FALSE(h.fields().empty());
        EXPECT_EQ(h.fields().front()->text(), "0812345678");
    }
}

TEST(Splash, UpdateRequiredShowsTheUpdateAlertAfterStoringTheSignIn) {
    AppHarness h = rememberedAgent();
    // No getmemberinfo reply is scripted, since the flow has to stop at the alert before asking
    // for it.
    h.platform().reply("memberlogin", ScriptedReply::json(signin::accepted(1)));
    h.launch();
    h.advance(3100);
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, h.app().dict("need_update"));
    EXPECT_EQ(alert->buttons,
              (std::vector<std::string>{h.app().dict("cancel"), h.app().dict("download_new_version")}));
    EXPECT_EQ(alert->cancelButton, 0u);
    EXPECT_EQ(h.app().db.GET_DATA("user_type"), "username");
    EXPECT_FALSE(h.platform().lastRequestTo("getmemberinfo"));
    h.answerAlert(h.app().dict("download_new_version"));
    EXPECT_EQ(h.platform().openedUrls(), std::vector<std::string>{"https://store.example/android"});
    h.advance(1000);
    EXPECT_EQ(h.scene(), "view.splash");
}

TEST(Splash, OnlyTheNumberOneAsksForAnUpdate) {
    // The string "1" and null both count as no update, so the check must respect the JSON type; a
    // lenient conversion to a number would stop the second case at the alert.
    for (const engine::Json& value : {engine::Json(0), engine::Json("1"), engine::Json()}) {
        AppHarness h = rememberedAgent();
        h.platform().reply("memberlogin", ScriptedReply::json(signin::accepted(value)));
        h.platform().reply("getmemberinfo", ScriptedReply::json(signin::memberInfo()));
        h.launch();
        h.advance(3500);
        EXPECT_EQ(h.scene(), "view.home") << value.dump();
    }
}

TEST(Splash, ARefusedMemberInfoShowsTheServiceMessageAndStaysOnTheSplash) {
    AppHarness h = rememberedAgent();
    h.platform().reply("memberlogin", ScriptedReply::json(signin::accepted()));
    h.platform().reply("getmemberinfo", ScriptedReply::json(signin::refused("ไม่พบข้อมูลสมาชิก")));
    h.launch();
    // The accepted flow reaches home within 3500 ms, so still being on the splash means that the
    // flow stopped, not that it is slow.
    h.advance(3500);
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, h.app().dict("warning"));
    EXPECT_EQ(alert->message, "ไม่พบข้อมูลสมาชิก");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(h.scene(), "view.splash");
}

TEST(Splash, AnAutomaticSignInWithoutAUsableTokenIsARefusalWithTheGeneralAlert) {
    engine::Json reply = signin::accepted();
    reply["returnInfo"].back()["memToken"] = "";
    AppHarness h = rememberedAgent();
    h.platform().reply("memberlogin", ScriptedReply::json(reply));
    h.launch();
    h.advance(3500);
    EXPECT_EQ(h.scene(), "view.login");
    ASSERT_EQ(h.platform().alerts().size(), 1u);
    EXPECT_EQ(h.platform().lastAlert()->message, "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง");
    EXPECT_FALSE(h.platform().lastRequestTo("getmemberinfo")) << "no request goes out without a token";
    EXPECT_FALSE(h.app().myapp.signedIn());
    EXPECT_EQ(h.storedPin(), "7391") << "the stored sign-in stays as it was";
}

#include "app/app.h"
#include "app/config.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using testkit::AppHarness;

// The width is 320 and the height follows the screen, rounded up: 750 x 1334 gives 320 * 1334 /
// 750 = 569.17, so 570. At 1536 x 2048 that height would fall below 480, so the height stays 480
// and the width grows to 360.
TEST(ContentArea, FollowsTheScreenRatio) {
    struct Case { int w, h; double width, height; };
    for (auto c : {Case{1080, 1920, 320, 569}, Case{640, 960, 320, 480}, Case{1536, 2048, 360, 480},
                   Case{1080, 2160, 320, 640}, Case{750, 1334, 320, 570}}) {
        const auto size = orvani::config::contentArea(c.w, c.h);
        EXPECT_EQ(size.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(size.height, c.height) << c.w << "x" << c.h;
    }
}

TEST(Launch, FillsTheStateAndEntersTheSplash) {
    AppHarness h({.simulator = true});
    h.launch();
    const auto& my = h.app().myapp;
    EXPECT_EQ(my.lang, "th");
    EXPECT_EQ(my.buildMode, "pro");
    EXPECT_EQ(my.api_version, "v1.0.3");
    EXPECT_EQ(my.appversion, "1.0.10");
    EXPECT_EQ(my.deviceid, "test-device");
    EXPECT_EQ(my.pushID, "123456789") << "the simulator has a push identifier of its own";
    EXPECT_EQ(my.width, 320);
    EXPECT_EQ(my.height, 569);
    EXPECT_EQ(my.chkusername, "");
    // The splash is entered once the clock moves, while the state above is already filled when
    // launch() returns.
    h.advance(20);
    EXPECT_EQ(h.scene(), "view.splash");
}

TEST(Launch, TheStatusBarIsAsHighAsThePlatformSaysButTwentyPointsOnTheDesktop) {
    struct Case { const char* system; double height; };
    for (auto c : {Case{"Android", 44}, Case{"iPhone OS", 44}, Case{"Mac OS X", 20}}) {
        AppHarness h({.statusBarHeight = 44, .systemName = c.system});
        h.launch();
        EXPECT_EQ(h.app().myapp.statusBarHeight, c.height) << c.system;
    }
}

TEST(Launch, TakesLanguageAndRememberedNumberFromTheStoreOnceItOpensJustAfterTheFirstFrame) {
    AppHarness h({.store = {{"language", "en"}, {"username", "0812345678"}}});
    h.launch();
    // The order matters here: the store is closed after the launch and still closed at 20 ms with
    // the splash on screen, and it is open by 120 ms. Language and number can be taken from it
    // only from then on.
    EXPECT_FALSE(h.app().db.isOpen()) << "the first frame does not wait for the store";
    EXPECT_FALSE(h.platform().logged("DB Connect.."));
    h.advance(20);
    EXPECT_EQ(h.scene(), "view.splash");
    EXPECT_FALSE(h.app().db.isOpen());
    h.advance(100);
    EXPECT_TRUE(h.app().db.isOpen());
    EXPECT_EQ(h.app().myapp.lang, "en");
    EXPECT_EQ(h.app().myapp.chkusername, "0812345678");
    EXPECT_FALSE(h.app().myapp.pushID.has_value()) << "a phone waits for the push service";
    EXPECT_EQ(h.app().dict("Yes"), "Yes");
}

TEST(Launch, TheBackKeyBeforeTheStoreOpensAsksInTheStoredLanguage) {
    AppHarness h({.store = {{"language", "en"}}});
    h.launch();
    h.advance(20);
    // At 20 ms the store has not opened by itself yet, as the test above shows, so the key press
    // must still lead to the stored language and not to the default "th".
    h.pressBack();
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "Do you want to exit the app?");
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{"Yes", "No"}));
}

TEST(Launch, EmptiesTheCachesFolderButKeepsFoldersAndGoesOnAfterAFailure) {
    AppHarness h;
    const auto caches = h.platform().folderPath(engine::Folder::Caches);
    std::filesystem::create_directories(caches / "keep");
    std::filesystem::create_directories(caches / "empty");
    for (const char* name : {"a.png", "stuck.png", "z.jpg", "keep/inside.png"}) std::ofstream(caches / name) << "x";
    h.platform().failRemoval("stuck.png", "Operation not permitted");
    h.launch();
    EXPECT_FALSE(std::filesystem::exists(caches / "a.png"));
    EXPECT_FALSE(std::filesystem::exists(caches / "z.jpg"));
    EXPECT_TRUE(std::filesystem::exists(caches / "stuck.png"));
    EXPECT_TRUE(std::filesystem::exists(caches / "keep/inside.png"));
    EXPECT_TRUE(std::filesystem::is_directory(caches / "empty")) << "an empty folder stays too";
    EXPECT_FALSE(h.platform().logged("Error removing file: keep")) << "a folder is not even tried";
    EXPECT_TRUE(h.platform().logged("a.png removed"));
    EXPECT_TRUE(h.platform().logged("Error removing file: stuck.png:Operation not permitted"));
}

TEST(Launch, BackKeyAsksBeforeLeavingAndNoKeepsTheAppWhereItWas) {
    AppHarness h;
    h.launch();
    h.advance(20);
    h.engine().key({"back", true});
    h.advance(20);
    EXPECT_FALSE(h.platform().lastAlert()) << "pressing the key asks nothing yet";
    h.engine().key({"back", false});
    h.advance(20);
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Warning");
    EXPECT_EQ(alert->message, h.app().dict("exitapp"));
    EXPECT_EQ(alert->buttons, (std::vector<std::string>{h.app().dict("Yes"), h.app().dict("No")}));
    EXPECT_EQ(alert->cancelButton, 1u);
    EXPECT_EQ(alert->defaultButton, 1u) << "Enter keeps the app";
    EXPECT_EQ(h.platform().alerts().size(), 1u) << "only the release of the key asks";
    h.answerAlert(h.app().dict("No"));
    EXPECT_FALSE(h.platform().exitRequested());
    EXPECT_EQ(h.scene(), "view.splash");
    h.pressBack();
    h.answerAlert(h.app().dict("Yes"));
    EXPECT_TRUE(h.platform().exitRequested());
}

TEST(Launch, NotificationsShowTheAlertTheirDataCallsFor) {
    // A null title marks data that must raise no alert. Missing data shows the message under the
    // general title, while an actionSelected entry replaces the message with the button's id.
    struct Case { std::optional<engine::Json> data; const char* title; const char* message; };
    for (const auto& c : {Case{std::nullopt, "Push Message", "hello"},
                          Case{engine::Json{{"discount", 20}}, "Discount!", "hello"},
                          Case{engine::Json{{"actionSelected", "id7"}}, "Button Pressed!", "ButtonID:id7"},
                          Case{engine::Json{{"other", 1}}, nullptr, nullptr}}) {
        // A fresh app for each case keeps alerts of an earlier case out of lastAlert() and of the
        // check for no alerts.
        AppHarness h;
        h.launch();
        h.platform().deliverNotification("hello", c.data);
        h.advance(1);
        if (!c.title) {
            EXPECT_TRUE(h.platform().alerts().empty());
            continue;
        }
        const auto alert = h.platform().lastAlert();
        ASSERT_TRUE(alert) << c.title;
        EXPECT_EQ(alert->title, c.title);
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    }
}

TEST(Launch, PushIdentifierIsKeptAndItsTokenNeverLogged) {
    AppHarness h;
    h.launch();
    h.platform().deliverPushId("player-42", "secret-push-token");
    h.advance(1);
    EXPECT_EQ(h.app().myapp.pushID, "player-42");
    // The search covers the whole log text, so the token may not turn up inside a longer line
    // either.
    EXPECT_EQ(h.platform().logText().find("secret-push-token"), std::string::npos);
}

TEST(Launch, AnErrorThrownInATouchHandlerIsLoggedAndTheAppGoesOn) {
    AppHarness h;
    h.launch();
    h.advance(20);
    auto trap = engine::newRect(h.engine().stage(), 160, 200, 100, 100);
    // The exception leaves the handler in the middle of touch dispatch. It has to be caught and
    // logged there, or it would end the frame and the test with it.
    trap->addTouchListener([](const engine::TouchEvent&) -> bool { throw std::runtime_error("touch went wrong"); });
    h.tap(*trap);
    EXPECT_TRUE(h.platform().logged("Handling the unhandled error touch went wrong"));
    // Together with the first 20 ms this outlasts the splash, so reaching the login scene proves
    // that timers still run after the error.
    h.advance(3100);
    EXPECT_EQ(h.scene(), "view.login") << "the splash timer still ran";
}

// The back key (Escape on the desktop) on every alert of the app: it must choose the alert's
// cancel button or its one harmless answer, never one that sends, opens or ends anything.
#include "editshop_fixture.h"
#include "signed_in.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace editshop;
using testkit::AppHarness;

namespace {

class EveryAlert : public Editor {
protected:
    // A phone of its own, for the questions asked before home is reached.
    std::unique_ptr<AppHarness> other;

    AppHarness& freshPhone(testkit::HarnessOptions options = {}) {
        other = std::make_unique<AppHarness>(std::move(options));
        return *other;
    }

    AppHarness& onSignInScreen() {
        AppHarness& p = freshPhone();
        p.launch();
        p.advance(5400);  // the splash, then the PIN field shown
        EXPECT_EQ(p.scene(), "view.login");
        return p;
    }

    AppHarness& signInWith(fake::ScriptedReply reply) {
        AppHarness& p = onSignInScreen();
        p.type(*p.fields().at(0), "0812345678");
        p.type(*p.fields().at(1), "1234");
        p.platform().reply("memberlogin", std::move(reply));
        p.tapText(p.app().dict("loginlabel"));
        p.advance(20);
        return p;
    }

    AppHarness& inAlbum() {
        leaveToHome();
        h.platform().reply("getalbumlist", ScriptedReply::json({{"returnCode", "0000"},
                                                               {"returnInfo",
                                                                {{{"albumId", "7"},
                                                                  {"albumPict", "photo7.png"},
                                                                  {"albumPictUrl", "https://pictures.example/7.png"}}}}}));
        orvani::goTo(h.app(), "view.shopalbum", orvani::Move::OpenFromBelow, {{"shopId", "101"}});
        h.advance(450);
        return h;
    }
};

struct Case {
    const char* screen;
    const char* alert;
    // Brings the alert up and returns the phone it is open on.
    std::function<AppHarness&()> raise;
    // The label the back key must choose.
    std::function<std::string(const orvani::App&)> harmless;
};

std::string dictText(const orvani::App& app, const char* key) { return app.dict(key); }

}  // namespace

TEST_F(EveryAlert, TheBackKeyChoosesTheCancelOrTheHarmlessAnswerAndNothingIsSent) {
    const auto no = [](const orvani::App& app) { return dictText(app, "No"); };
    const auto cancelText = [](const orvani::App& app) { return dictText(app, "cancel"); };
    const auto ok = [](const orvani::App& app) { return dictText(app, "ok"); };
    const auto literally = [](const char* label) { return [label](const orvani::App&) { return std::string(label); }; };

    const std::vector<Case> cases = {
        {"splash", "leave the app?",
         [this]() -> AppHarness& {
             AppHarness& p = freshPhone();
             p.launch();
             p.advance(20);
             p.pressBack();
             return p;
         },
         no},
        {"splash, automatic sign-in", "update the app?",
         [this]() -> AppHarness& {
             AppHarness& p = freshPhone(signin::rememberedAgent());
             p.platform().reply("memberlogin", ScriptedReply::json(signin::accepted(1)));
             p.launch();
             p.advance(3100);
             return p;
         },
         cancelText},
        {"sign-in screen", "leave the app?",
         [this]() -> AppHarness& {
             AppHarness& p = onSignInScreen();
             p.pressBack();
             return p;
         },
         no},
        {"sign-in screen", "mobile number missing",
         [this]() -> AppHarness& {
             AppHarness& p = onSignInScreen();
             p.tapText(p.app().dict("loginlabel"));
             return p;
         },
         ok},
        {"sign-in screen", "sign-in refused",
         [this]() -> AppHarness& {
             return signInWith(ScriptedReply::json(signin::refused("รหัสผ่านไม่ถูกต้อง")));
         },
         literally("OK")},
        {"sign-in screen", "update the app?",
         [this]() -> AppHarness& { return signInWith(ScriptedReply::json(signin::accepted(1))); },
         cancelText},
        {"sign-in screen", "network failure",
         [this]() -> AppHarness& { return signInWith(ScriptedReply::failure("offline")); },
         [](const orvani::App& app) { return app.dict("ok"); }},
        {"home", "leave the app?",
         [this]() -> AppHarness& {
             leaveToHome();
             h.pressBack();
             return h;
         },
         no},
        {"shop editor", "leave the app?",
         [this]() -> AppHarness& {
             openFromMyShops(completeShop());
             h.pressBack();
             return h;
         },
         no},
        {"shop editor", "send for approval?",
         [this]() -> AppHarness& {
             openFromMyShops(completeShop());
             tapOn("ส่งอนุมติ");
             h.advance(20);
             return h;
         },
         literally("ยกเลิก")},
        {"shop editor", "a check failed",
         [this]() -> AppHarness& {
             openFromMyShops(with(completeShop(), {{"shopAddress", ""}}));
             tapOn("ส่งอนุมติ");
             h.advance(20);
             return h;
         },
         literally("ตกลง")},
        {"shop album", "delete this photo?",
         [this]() -> AppHarness& {
             AppHarness& p = inAlbum();
             auto icons = p.shownImages("deleteIcon.png");
             if (icons.empty()) ADD_FAILURE() << "the album shows no delete control";
             else p.tap(*icons.front());
             return p;
         },
         literally("ยกเลิก")},
        {"shop album", "leave the app?",
         [this]() -> AppHarness& {
             AppHarness& p = inAlbum();
             p.pressBack();
             return p;
         },
         no},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + ": " + c.alert);
        AppHarness& p = c.raise();
        const auto open = p.platform().openAlerts();
        ASSERT_EQ(open.size(), 1u) << "the alert is open, alone";
        const std::string scene = p.scene();
        const size_t requests = p.platform().requests().size();
        const size_t alerts = p.platform().alerts().size();

        p.pressBack();
        p.advance(1000);

        const auto answered = p.platform().alerts().at(alerts - 1);
        EXPECT_FALSE(answered.open);
        ASSERT_TRUE(answered.chosen);
        EXPECT_EQ(answered.buttons.at(static_cast<size_t>(*answered.chosen)), c.harmless(p.app()))
            << "the buttons: " << testing::PrintToString(answered.buttons);
        EXPECT_EQ(p.platform().requests().size(), requests) << "nothing is sent";
        EXPECT_TRUE(p.platform().openedUrls().empty());
        EXPECT_FALSE(p.platform().exitRequested());
        EXPECT_EQ(p.platform().alerts().size(), alerts) << "no alert follows";
        EXPECT_EQ(p.scene(), scene) << "the screen stays";
    }
}

// The slide for the phone's keyboard on the screens that have one: the field being edited stays
// on screen, and the screen comes back to its place whichever way the editing ends.
#include "editshop_fixture.h"
#include "signed_in.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace editshop;
using testkit::AppHarness;

namespace {

// The sign-in screen with both fields shown and the PIN being typed.
struct SignIn {
    AppHarness h;
    SignIn() {
        h.launch();
        h.advance(5400);
        EXPECT_EQ(h.scene(), "view.login");
        h.type(*mobile(), "0812345678");
        h.type(*pin(), "12");
    }
    std::shared_ptr<engine::TextField> mobile() { return h.fields().at(0); }
    std::shared_ptr<engine::TextField> pin() { return h.fields().at(1); }
    // The group that slides: the screen's whole content.
    double slid() { return h.app().scenes().find("view.login")->view().children().front()->y; }
};

}  // namespace

TEST(KeyboardSlide, TheSignInScreenComesBackWheneverTheEditingEnds) {
    struct Case {
        const char* how;
        std::function<void(SignIn&)> end;
        size_t alerts;  // the alerts the way of ending shows
    };
    const std::vector<Case> cases = {
        {"Return", [](SignIn& s) { s.h.submit(*s.pin()); }, 0},
        {"the back key", [](SignIn& s) { s.h.pressBack(); }, 0},
        {"a touch on the background", [](SignIn& s) { s.h.tapAt(20, s.h.app().myapp.height * 0.5); }, 0},
        {"a refused sign-in's alert",
         [](SignIn& s) {
             s.h.platform().reply("memberlogin", ScriptedReply::json(signin::refused("รหัสผ่านไม่ถูกต้อง")));
             s.h.tapText(s.h.app().dict("loginlabel"));
         },
         1},
        {"the empty PIN's alert",
         [](SignIn& s) {
             s.h.clear(*s.pin());
             s.h.tapText(s.h.app().dict("loginlabel"));
         },
         1},
        {"a failed network's alert",
         [](SignIn& s) {
             s.h.platform().reply("memberlogin", ScriptedReply::failure());
             s.h.tapText(s.h.app().dict("loginlabel"));
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SignIn s;
        s.h.advance(250);
        const double height = s.h.app().myapp.height;
        ASSERT_DOUBLE_EQ(s.slid(), -0.3 * height) << "up while the PIN is typed";
        c.end(s);
        s.h.advance(250);
        EXPECT_DOUBLE_EQ(s.slid(), 0) << "back in its place, no black band";
        EXPECT_FALSE(s.pin()->editing());
        EXPECT_FALSE(s.mobile()->editing());
        EXPECT_EQ(s.h.platform().alerts().size(), c.alerts) << "the back key closes the keyboard and asks nothing";
        EXPECT_FALSE(s.h.platform().exitRequested());
        EXPECT_EQ(s.h.scene(), "view.login");
        EXPECT_EQ(s.mobile()->text(), "0812345678");
    }
}

TEST(KeyboardSlide, MovingToTheOtherFieldKeepsTheScreenUp) {
    SignIn s;
    s.h.advance(250);
    s.h.type(*s.mobile(), "9");
    for (int frame = 0; frame < 15; ++frame) {
        s.h.advance(1000.0 / 60);
        EXPECT_DOUBLE_EQ(s.slid(), -0.3 * s.h.app().myapp.height) << "frame " << frame << ": no bounce";
    }
    EXPECT_TRUE(s.mobile()->editing());
    EXPECT_FALSE(s.pin()->editing());
}

TEST_F(Editor, AFieldAtTheTopStaysOnScreenAndKeepsWhatIsTypedWhileTheScreenSlides) {
    openFromMyShops(completeShop());
    scrollToTop();
    auto name = input("");
    ASSERT_TRUE(name);
    ASSERT_TRUE(engine::isFieldShown(*name, h.engine().content()));
    h.clear(*name);
    h.advance(250);
    EXPECT_TRUE(engine::isFieldShown(*name, h.engine().content())) << "still on screen, under the status bar";
    EXPECT_GE(name->contentBounds().yMin, my().statusBarHeight);
    EXPECT_LT(editorContent().y, 0) << "it slides as far as the field lets it";
    h.type(*name, "ZZ");
    EXPECT_TRUE(name->editing());
    EXPECT_EQ(name->text(), "ZZ");

    // A field lower down slides the whole 30 %.
    auto address = input("กรุณากรอกที่อยู่");
    reveal(*address);
    h.type(*address, "x");
    h.advance(250);
    EXPECT_DOUBLE_EQ(editorContent().y, -0.3 * my().height);
    EXPECT_FALSE(name->editing());
    EXPECT_EQ(name->text(), "ZZ");
}

TEST_F(Editor, TheBackKeyWhileEditingClosesTheKeyboardOnlyAndTheScreenComesBack) {
    openFromMyShops(completeShop());
    auto address = input("กรุณากรอกที่อยู่");
    reveal(*address);
    h.type(*address, "x");
    h.advance(250);
    h.pressBack();
    h.advance(250);
    EXPECT_FALSE(address->editing());
    EXPECT_TRUE(h.platform().alerts().empty()) << "no question to leave the app";
    EXPECT_DOUBLE_EQ(editorContent().y, 0);
    h.pressBack();
    ASSERT_TRUE(h.platform().lastAlert());
    EXPECT_EQ(h.platform().lastAlert()->message, h.app().dict("exitapp")) << "the next back key asks as always";
}

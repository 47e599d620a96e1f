// The slide for the phone's keyboard on the screens that have one: the field being edited stays
// on screen, and the screen comes back to its place whichever way the editing ends.
#include "editshop_fixture.h"
#include "signed_in.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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

namespace {

// A keyboard as tall as that share of the screen for every field, or a phone's own (unset).
struct KeyboardHeight {
    const char* name;
    std::optional<double> share;
};
const std::vector<KeyboardHeight> kKeyboardHeights = {
    {"a quarter", 0.25}, {"a phone's", std::nullopt}, {"two fifths", 0.4}, {"half", 0.5}};

// Where the edited field is on screen once the slide has settled, against the status bar above
// and the keyboard below; the field keeps its editing, its text and what is typed next.
void expectClearOfTheKeyboard(AppHarness& h, engine::TextField& field) {
    const orvani::MyApp& my = h.app().myapp;
    const double keyboardTop = my.height * (1 - h.platform().keyboardShare(field.keyboard));
    const engine::Bounds b = field.contentBounds();
    EXPECT_GE(b.yMin, my.statusBarHeight) << "under the status bar, not slid off the top";
    EXPECT_LE(b.yMax, keyboardTop) << "above the keyboard";
    EXPECT_TRUE(field.editing());
    EXPECT_TRUE(engine::isFieldShown(field, h.engine().content()));
    const std::string before = field.text();
    h.type(field, "7");
    EXPECT_EQ(field.text(), before + "7");
}

}  // namespace

TEST_F(Editor, TheEditedFieldIsNeverUnderTheKeyboardNorAboveTheScreenWhereverItSits) {
    struct Field {
        const char* placeholder;
        const char* name;
    };
    const std::vector<Field> fieldsDownTheForm = {
        {"", "shop name (top of the form)"},
        {"อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", "description box"},
        {"กรอกรหัสไปรษณีย์", "postcode (keypad)"},
        {"ระบุเวลาทำการเปิด - ปิดร้านค้า", "opening hours"},
        {"กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "ID number (keypad)"},
        {"กรอกอีเมล์ร้านค้า", "e-mail"},
        {"กรอกไลน์ร้านค้า", "Line ID (the last field)"},
    };
    // Where the field's middle is put on screen before it is touched, as shares of the height;
    // a field the form cannot bring there stays as near as the form goes.
    const std::vector<double> placesOnScreen = {0.12, 0.5, 0.75, 0.93};

    openFromMyShops(completeShop());
    for (const KeyboardHeight& keyboard : kKeyboardHeights) {
        h.platform().setKeyboardShare(keyboard.share);
        for (const Field& f : fieldsDownTheForm) {
            for (const double place : placesOnScreen) {
                SCOPED_TRACE(std::string(keyboard.name) + " keyboard, " + f.name + " at " + std::to_string(place));
                auto field = input(f.placeholder);
                ASSERT_TRUE(field);
                reveal(*field);
                const engine::Bounds at = field->contentBounds();
                const double move = (at.yMin + at.yMax) / 2 - place * my().height;
                const double from = move > 0 ? my().height * 0.95 : my().height * 0.05;
                h.drag({my().width - 8, from}, {my().width - 8, from - move}, 40);
                h.advance(1500);
                if (!engine::isFieldShown(*field, h.engine().content())) reveal(*field);
                const double restingTop = field->contentBounds().yMin;

                h.clear(*field);
                h.advance(250);
                expectClearOfTheKeyboard(h, *field);
                // The form scrolls rather than the screen sliding further, while it can.
                const double slid = -editorContent().y;
                const double scrolled = restingTop - slid - field->contentBounds().yMin;
                if (scrolled > 0.5) EXPECT_NEAR(slid, 0.3 * my().height, 1e-6);

                h.pressBack();
                h.advance(250);
                EXPECT_DOUBLE_EQ(editorContent().y, 0) << "back in its place";
                EXPECT_FALSE(field->editing());
            }
        }
    }
}

TEST(KeyboardSlide, TheFieldsOfSignInAndRegistrationStayClearOfAnyKeyboard) {
    for (const KeyboardHeight& keyboard : kKeyboardHeights) {
        SCOPED_TRACE(std::string(keyboard.name) + " keyboard");
        SignIn s;
        s.h.platform().setKeyboardShare(keyboard.share);
        for (const auto& field : {s.mobile(), s.pin()}) {
            s.h.clear(*field);
            s.h.advance(250);
            expectClearOfTheKeyboard(s.h, *field);
            s.h.pressBack();
            s.h.advance(250);
        }
    }
    for (const KeyboardHeight& keyboard : kKeyboardHeights) {
        SCOPED_TRACE(std::string(keyboard.name) + " keyboard, registration");
        AppHarness h{signin::rememberedAgent()};
        signin::reachHome(h);
        h.platform().setKeyboardShare(keyboard.share);
        h.tapText("แนะนำเลย!");
        h.advance(450);
        h.type(*h.field("กรอกชื่อร้านค้า"), "ร้าน");
        h.type(*h.field("กรอกเบอร์มือถือ 10 หลัก"), "0871234567");
        h.platform().reply("requestotp", ScriptedReply::json({{"returnCode", "0000"},
                                                              {"returnInfo", {{{"refOtp", "AB12"}, {"transactionId", "tx"}}}}}));
        h.tapText("รับ OTP");
        h.advance(1);
        for (const char* placeholder : {"กรอกชื่อร้านค้า", "กรอกเบอร์มือถือ 10 หลัก", "รหัส OTP"}) {
            SCOPED_TRACE(placeholder);
            auto field = h.field(placeholder);
            ASSERT_TRUE(field);
            h.clear(*field);
            h.advance(250);
            expectClearOfTheKeyboard(h, *field);
            h.pressBack();
            h.advance(250);
        }
    }
}

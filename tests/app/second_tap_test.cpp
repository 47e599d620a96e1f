// Every control that sends a request takes no second tap until its reply or failure has come,
// and the screen says meanwhile that it is working; once the reply has come, the control works
// again. Each control is tapped twice, the second time while its request is on its way.
#include "editshop_fixture.h"

#include <fstream>
#include <sstream>

using namespace editshop;

namespace {

std::string assetBytes(const char* name) { return fake::fileBytes(fake::checkoutFolder() / name); }

struct SecondTaps : Editor {
    // For the table's steps.
    using Editor::h;
    using Editor::leaveToHome;
    using Editor::my;
    using Editor::openFromMyShops;
    using Editor::tapOn;

    // The album of the complete shop, its one photo already on the phone, from the editor.
    void openAlbum() {
        openFromMyShops(completeShop());
        std::ofstream(h.platform().pathFor("photo1.png", engine::Folder::Caches), std::ios::binary)
            << assetBytes("assets/logo.png");
        h.platform().reply("getalbumlist",
                           ScriptedReply::json({{"returnCode", "0000"},
                                                {"returnInfo",
                                                 {{{"albumId", "1"}, {"albumPict", "photo1.png"},
                                                   {"albumPictUrl", "https://pictures.example/photo1.png"}}}}}));
        tapOn("อัพโหลดภาพเกี่ยวกับร้านค้า");
        h.advance(450);
        ASSERT_EQ(h.scene(), "view.shopalbum");
    }
    void openPinChange() {
        if (h.scene() != "view.home") leaveToHome();
        h.tapAt(my().width * 0.75, my().height - 20);
        h.tapText("เปลี่ยนรหัสผ่าน");
        h.advance(300);
        ASSERT_EQ(h.scene(), "view.changepass");
        const auto fields = h.fields();
        ASSERT_EQ(fields.size(), 3u);
        h.type(*fields[0], "1234");
        h.type(*fields[1], "5678");
        h.type(*fields[2], "5678");
    }
    void openRegistration() {
        if (h.scene() != "view.home") leaveToHome();
        h.tapText("แนะนำเลย!");
        h.advance(450);
        h.type(*h.field("กรอกชื่อร้านค้า"), "ร้านดี");
        h.type(*h.field("กรอกเบอร์มือถือ 10 หลัก"), "0871234567");
        h.type(*h.field("รหัส OTP"), "482913");
    }
};

struct Case {
    const char* control;
    // The request that goes out once for the two taps.
    const char* operation;
    std::function<void(SecondTaps&)> reach;
    std::function<void(SecondTaps&)> tap;
    // What the agent does between the first tap and its request: answer a question, choose.
    std::function<void(SecondTaps&)> toRequest = [](SecondTaps&) {};
    // Whether the activity indicator says that the screen is working (the choosers hold the
    // form instead, without it).
    bool indicator = true;
};

}  // namespace

TEST_F(SecondTaps, EveryControlThatSendsTakesNoSecondTapUntilItsReplyHasCome) {
    const auto answer = [](const char* button) { return [button](SecondTaps& t) { t.h.platform().answerAlert(button); }; };
    const std::vector<Case> cases = {
        {"เปลี่ยนรหัสผ่าน", "changepassword", [](SecondTaps& t) { t.openPinChange(); },
         [](SecondTaps& t) { t.h.tapText("เปลี่ยนรหัสผ่าน"); }},
        {"รับ OTP", "requestotp", [](SecondTaps& t) { t.openRegistration(); }, [](SecondTaps& t) { t.h.tapText("รับ OTP"); }},
        {"สร้างร้านค้า", "verifyotp", [](SecondTaps& t) { t.openRegistration(); },
         [](SecondTaps& t) { t.h.tapText("สร้างร้านค้า"); }},
        {"บักทึกไว้ก่อน", "editshop", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("บักทึกไว้ก่อน"); }},
        {"ส่งอนุมติ", "editshop", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("ส่งอนุมติ"); }, answer("ส่งอนุมติ")},
        {"บันทึก", "editshop", [](SecondTaps& t) { t.openFromMyShops(with(completeShop(), {{"shopStatus", 4}})); },
         [](SecondTaps& t) { t.tapOn("บันทึก"); }},
        {"หมวดหมู่", "categorylist", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("ร้านอาหาร"); }, [](SecondTaps&) {}, false},
        {"จังหวัด", "provincelist", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("กรุงเทพมหานคร"); }, [](SecondTaps&) {}, false},
        {"อำเภอ", "subprovincelist", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("คลองเตย"); }, [](SecondTaps&) {}, false},
        {"ตำบล", "districtlist", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("คลองตัน"); }, [](SecondTaps&) {}, false},
        {"the album's add control", "uploadpict", [](SecondTaps& t) { t.openAlbum(); },
         [](SecondTaps& t) { t.h.tapAt(t.my().width - 30, 40); },
         [](SecondTaps& t) {
             t.h.advance(150);
             t.h.platform().choosePhoto(assetBytes("assets/avatar-sample.jpg"));
             t.h.advance(1100);
         }},
        {"a photo's delete button", "delalbum", [](SecondTaps& t) { t.openAlbum(); },
         [](SecondTaps& t) { t.h.tap(*t.h.shownImages("deleteIcon.png").at(0)); }, answer("ลบ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        c.reach(*this);
        if (HasFatalFailure()) return;
        const size_t before = h.platform().requestsTo(c.operation).size();
        const size_t picks = h.platform().photoPicks().size();
        // Slow enough for the second tap; refused, so that the screen stays for a third.
        h.platform().reply(c.operation, ScriptedReply::json(refused("ลองใหม่"), 2000));
        c.tap(*this);
        h.advance(20);
        c.toRequest(*this);
        ASSERT_EQ(h.platform().requestsTo(c.operation).size(), before + 1);
        EXPECT_EQ(h.platform().activityIndicatorShown(), c.indicator) << "the screen says that it is working";
        const size_t alertsShown = h.platform().alerts().size();
        c.tap(*this);
        h.advance(20);
        EXPECT_EQ(h.platform().requestsTo(c.operation).size(), before + 1) << "the second tap sent nothing";
        EXPECT_EQ(h.platform().alerts().size(), alertsShown) << "nor asked again";
        EXPECT_LE(h.platform().photoPicks().size(), picks + 1) << "nor opened the library again";

        h.advance(2500);
        EXPECT_FALSE(h.platform().activityIndicatorShown());
        for (const auto& open : h.platform().openAlerts()) h.platform().answerAlert(open.buttons.back());
        if (h.platform().photoPickOpen()) h.platform().cancelPhotoPick();
        h.advance(50);
        // The reply has come: the control sends again.
        h.platform().reply(c.operation, ScriptedReply::json(refused("ลองใหม่")));
        c.tap(*this);
        h.advance(20);
        c.toRequest(*this);
        EXPECT_EQ(h.platform().requestsTo(c.operation).size(), before + 2) << "the control works again";
        h.advance(500);
        for (const auto& open : h.platform().openAlerts()) h.platform().answerAlert(open.buttons.back());
        if (h.platform().photoPickOpen()) h.platform().cancelPhotoPick();
        h.advance(50);
        leaveToHome();
    }
}

// On a fast network the first tap's reply is in before the second tap of a double tap: the
// second tap still sends nothing, and meets nothing that the reply changed (the PIN fields
// emptied by a success are no PIN missing). A tap after the double tap works again.
TEST_F(SecondTaps, TheSecondTapOfADoubleTapAfterAQuickReplyDoesNothing) {
    // ("รับ OTP" gives way to its countdown once the code is sent.)
    const std::vector<Case> cases = {
        {"เปลี่ยนรหัสผ่าน", "changepassword", [](SecondTaps& t) { t.openPinChange(); },
         [](SecondTaps& t) { t.h.tapText("เปลี่ยนรหัสผ่าน"); }},
        {"บักทึกไว้ก่อน", "editshop", [](SecondTaps& t) { t.openFromMyShops(completeShop()); },
         [](SecondTaps& t) { t.tapOn("บักทึกไว้ก่อน"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        c.reach(*this);
        if (HasFatalFailure()) return;
        const size_t before = h.platform().requestsTo(c.operation).size();
        const size_t alertsShown = h.platform().alerts().size();
        h.platform().reply(c.operation, ScriptedReply::json(done()));
        c.tap(*this);
        h.advance(20);
        ASSERT_EQ(h.platform().requestsTo(c.operation).size(), before + 1);
        ASSERT_FALSE(h.platform().activityIndicatorShown()) << "the reply is in";
        h.advance(60);
        c.tap(*this);
        h.advance(20);
        EXPECT_EQ(h.platform().requestsTo(c.operation).size(), before + 1) << "the second tap sent nothing";
        EXPECT_EQ(h.platform().alerts().size(), alertsShown) << "nor warned of anything";

        // Later, a tap of its own: the control works (a PIN change from fields filled anew).
        h.advance(engine::kDoubleTapMs);
        if (c.operation == std::string("changepassword")) {
            const auto fields = h.fields();
            h.type(*fields[0], "5678");
            h.type(*fields[1], "2468");
            h.type(*fields[2], "2468");
        }
        h.platform().reply(c.operation, ScriptedReply::json(refused("ลองใหม่")));
        c.tap(*this);
        h.advance(20);
        EXPECT_EQ(h.platform().requestsTo(c.operation).size(), before + 2) << "a later tap sends";
        h.advance(500);
        while (!h.platform().openAlerts().empty())
            h.platform().answerAlert(h.platform().openAlerts().back().buttons.back());
        h.advance(50);
        leaveToHome();
    }
}

// The same for the controls before the sign-in: the sign-in itself and the PIN recovery.
TEST(SecondTapsSignedOut, TheSignInAndTheRecoveryTakeNoSecondTap) {
    struct Case { const char* control; const char* operation; bool recovery; };
    for (const Case& c : {Case{"เข้าสู่ระบบ", "memberlogin", false}, Case{"ขอรหัสผ่านใหม่", "forgotpassword", true}}) {
        SCOPED_TRACE(c.control);
        testkit::AppHarness h;
        h.launch();
        h.advance(5500);
        ASSERT_EQ(h.scene(), "view.login");
        if (c.recovery) {
            h.tapText("ลืมรหัสผ่าน");
            h.advance(300);
            h.type(*h.fields().at(0), "0812345678");
        } else {
            h.type(*h.fields().at(0), "0812345678");
            h.type(*h.fields().at(1), "1234");
        }
        h.platform().reply(c.operation, ScriptedReply::json(refused("ลองใหม่"), 2000));
        h.tapText(c.control);
        h.advance(20);
        EXPECT_TRUE(h.platform().activityIndicatorShown());
        h.tapText(c.control);
        h.advance(20);
        EXPECT_EQ(h.platform().requestsTo(c.operation).size(), 1u);
        h.advance(2500);
        EXPECT_FALSE(h.platform().activityIndicatorShown());
        h.platform().answerAlert(h.platform().openAlerts().back().buttons.back());
        h.platform().reply(c.operation, ScriptedReply::json(refused("ลองใหม่")));
        h.tapText(c.control);
        h.advance(20);
        EXPECT_EQ(h.platform().requestsTo(c.operation).size(), 2u) << "the control works again";
    }
}

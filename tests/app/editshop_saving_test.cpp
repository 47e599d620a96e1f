#include "editshop_fixture.h"

#include "engine/widgets/toast.h"

#include <algorithm>

using namespace editshop;

namespace {

constexpr const char* kQuestion =
    "เมื่อท่านส่งอนุมัติร้านค้าแล้ว สมาชิก Orvani สามารถเข้าถึงร้านค้าที่ท่านแนะนำได้ทันที "
    "และท่านยังสามารถแก้ไขข้อมูลร้านค้าด้วยตัวเองหลังจากที่ได้รับอนุมัติแล้ว";

Json submittedShop(const Json& changes = Json::object()) { return with(with(completeShop(), {{"shopStatus", 4}}), changes); }

struct Saving : Editor {
    void press(const char* button) {
        tapOn(button);
        h.advance(20);
    }
    size_t sent(std::string_view operation) { return h.platform().requestsTo(operation).size(); }
};

}  // namespace

TEST_F(Saving, TheChecksRunInOrderAndStopAtTheFirstThatFails) {
    struct Case {
        Json changes;  // "name" stands for the shop name that the caller gives
        const char* message;
        // An empty string is a real placeholder here, that of the shop name field, while a null
        // pointer means that no field may have the focus.
        const char* focus;   // placeholder of the field that gets the focus, or nothing
        const char* inView;  // what is scrolled into view
    };
    // Kept in a variable because the rows are told apart below by comparing this pointer, not the
    // text; a row meant to end at the very top has to use it.
    const char* top = "แก้ไขข้อมูลร้านค้า";
    // The rows stand in the order in which the checks run, and the loop below depends on it. An
    // unchosen category may come as an empty string, the number 0 or the string "0"; ID numbers of
    // 12 and 14 digits frame the required 13.
    const std::vector<Case> cases = {
        Case{{{"shopPict", ""}}, "กรุณาอัพโหลดรูปโปรไฟล์", nullptr, top},
        Case{{{"shopPict", "avatar_default.png"}}, "กรุณาอัพโหลดรูปโปรไฟล์", nullptr, top},
        Case{{{"name", ""}}, "กรุณากรอกข้อมูลชื่อร้านค้า", "", "ชื่อร้านค้า"},
        Case{{{"shopDesc", ""}}, "กรุณากรอกข้อมูลรายละเอียดร้านค้า",
             "อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", "รายละเอียด"},
        Case{{{"cateId", ""}}, "กรุณาเลือกหมวดหมู่", nullptr, "หมวดหมู่"},
        Case{{{"cateId", 0}}, "กรุณาเลือกหมวดหมู่", nullptr, "หมวดหมู่"},
        Case{{{"cateId", "0"}}, "กรุณาเลือกหมวดหมู่", nullptr, "หมวดหมู่"},
        Case{{{"shopAddress", ""}}, "กรุณากรอกข้อมูลที่อยู่ร้านค้า", "กรุณากรอกที่อยู่", "ที่อยู่ร้านค้า"},
        Case{{{"shopProvinceId", ""}}, "กรุณาเลือกจังหวัด", nullptr, "จังหวัด"},
        Case{{{"shopSubprovinceId", 0}}, "กรุณาเลือกอำเภอ", nullptr, "อำเภอ"},
        Case{{{"shopDistrictId", ""}}, "กรุณาเลือกตำบล", nullptr, "ตำบล"},
        Case{{{"shopZipcode", ""}}, "กรุณากรอกข้อมูลรหัสไปรษณีย์", "กรอกรหัสไปรษณีย์", "รหัสไปรษณีย์"},
        Case{{{"shopDiscount", ""}}, "กรุณาเลือกส่วนลด", nullptr, "ส่วนลดขั้นต่ำให้ Orvani (%)"},
        Case{{{"shopDiscount", "0"}}, "กรุณาเลือกส่วนลด", nullptr, "ส่วนลดขั้นต่ำให้ Orvani (%)"},
        Case{{{"shopOwnerName", ""}}, "กรุณากรอกข้อมูลชื่อเจ้าของร้านค้า", "กรอกชื่อ-สกุลเจ้าของร้านค้า",
             "ชื่อเจ้าของร้านค้า"},
        Case{{{"shopOwnerIdCard", ""}}, "กรุณากรอกข้อมูลบัตรประชาชนเจ้าของร้านค้า",
             "กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "เลขบัตรประชาชนเจ้าของร้านค้า"},
        Case{{{"shopOwnerIdCard", "123456789012"}}, "กรุณากรอกเลขบัตรประชาชนให้ครบ 13 หลัก",
             "กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "เลขบัตรประชาชนเจ้าของร้านค้า"},
        Case{{{"shopOwnerIdCard", "12345678901234"}}, "กรุณากรอกเลขบัตรประชาชนให้ครบ 13 หลัก",
             "กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "เลขบัตรประชาชนเจ้าของร้านค้า"},
        Case{{{"shopTel", ""}}, "กรุณากรอกข้อมูลเบอร์ติดต่อ", "กรอกเบอร์โทรศัพร้านค้า", "เบอร์ติดต่อ"},
        Case{{{"shopIdCardPict", ""}}, "กรุณาแนบสำเนาประชาชน", nullptr, "แนบสำเนาบัตรประชาชน"},
    };
    // Each row breaks its own check and every later one, so the message shows which runs first.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        Json changes = Json::object();
        // Counts down from the last row to row i, so where rows share a key the row under test is
        // written last and wins. For i = 4 cateId becomes "0" from row 6, then 0 from row 5, and
        // ends as "" from row 4.
        for (size_t later = cases.size(); later-- > i;) changes.update(cases[later].changes);
        // The name is passed by the caller and is not part of the record, so it is taken out of
        // the changes. Rows 0 to 2 yield an empty name; from row 3 on nothing sets one and the
        // default applies.
        const std::string name = changes.value("name", "ร้าน");
        changes.erase("name");
        openFromMyShops(submittedShop(changes), name);
        press("บันทึก");
        const auto alert = h.platform().lastAlert();
        ASSERT_TRUE(alert && alert->open) << c.message;
        EXPECT_EQ(alert->title, "แจ้งเตือน");
        EXPECT_EQ(alert->message, c.message);
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"ตกลง"});
        EXPECT_EQ(sent("editshop"), 0u) << c.message;
        // Every input is looked at, so a second focused field fails too. The null test comes first
        // because a string must not be compared with a null pointer.
        for (const auto& field : inputs())
            EXPECT_EQ(field->focused(), c.focus && field->placeholder == c.focus) << c.message << ": " << field->placeholder;
        h.advance(420);
        EXPECT_TRUE(shown(*text(c.inView))) << c.message;
        if (c.inView == top) {
            const engine::Bounds title = text(top)->contentBounds();
            EXPECT_NEAR((title.yMin + title.yMax) / 2, 46.2, 1) << "the very top";
        }
        h.answerAlert("ตกลง");
        leaveToHome();
    }
}

// A shop with status 4 gets a single button, which saves without a question and without asking for
// a password.
TEST_F(Saving, ASubmittedShopHasOnlySaveWhichChecksAndKeepsStatusFour) {
    openFromMyShops(submittedShop());
    EXPECT_FALSE(find("บักทึกไว้ก่อน"));
    EXPECT_FALSE(find("ส่งอนุมติ"));
    h.platform().reply("editshop", ScriptedReply::json(done()));
    press("บันทึก");
    ASSERT_EQ(sent("editshop"), 1u);
    EXPECT_EQ(lastSent("editshop")->at("status"), 4);
    EXPECT_TRUE(h.platform().alerts().empty()) << "no question";
    h.advance(20);
    EXPECT_TRUE(h.shows("บันทึกข้อมูลร้านค้าแล้ว"));
    EXPECT_EQ(sent("generatepasswordshop"), 0u);
    h.advance(500);
    EXPECT_EQ(h.scene(), "view.editshop");
}

TEST_F(Saving, SubmittingANewShopWithoutAPictureScrollsToTheTopAndSendsNothing) {
    openFromRegistration(newShop(), "ร้านใหม่", 205);
    press("ส่งอนุมติ");
    EXPECT_EQ(h.platform().lastAlert()->message, "กรุณาอัพโหลดรูปโปรไฟล์");
    h.advance(420);
    EXPECT_TRUE(h.shows("รายละเอียดร้านค้าใหม่"));
    EXPECT_EQ(sent("editshop"), 0u);
}

TEST_F(Saving, ASubmissionAsksFirstAndCancelSendsNothing) {
    openFromMyShops(completeShop());
    press("ส่งอนุมติ");
    auto question = h.platform().lastAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, h.app().dict("warning"));
    EXPECT_EQ(question->message, kQuestion);
    EXPECT_EQ(question->buttons, (std::vector<std::string>{"ยกเลิก", "ส่งอนุมติ"}));
    EXPECT_EQ(sent("editshop"), 0u);
    h.answerAlert("ยกเลิก");
    h.advance(100);
    EXPECT_EQ(sent("editshop"), 0u);
    EXPECT_EQ(input("กรุณากรอกที่อยู่")->text(), "12 ถนนสุขุมวิท");
    EXPECT_EQ(h.scene(), "view.editshop");
}

TEST_F(Saving, ASubmissionSendsTheFormAsItWasWhenPressedThenAsksForTheShopsPasswordAndLeaves) {
    openFromMyShops(completeShop());
    h.platform().reply("editshop", ScriptedReply::json(done(), 100));
    h.platform().reply("generatepasswordshop", ScriptedReply::json(done(), 200));
    press("ส่งอนุมติ");
    input("กรุณากรอกที่อยู่")->setTextFromUser("changed under the question");
    h.answerAlert("ส่งอนุมติ");
    ASSERT_EQ(sent("editshop"), 1u);
    EXPECT_EQ(lastSent("editshop")->at("status"), 4);
    EXPECT_EQ(lastSent("editshop")->at("address"), "12 ถนนสุขุมวิท");
    EXPECT_TRUE(h.platform().activityIndicatorShown()) << "the screen says that the save is on its way";

    h.advance(100);
    EXPECT_TRUE(h.shows("ส่งอนุมัติร้านค้าแล้ว"));
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    EXPECT_EQ(*lastSent("generatepasswordshop"), (Json{{"mobile", "0871234567"}}));

    h.advance(200);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_EQ(h.lastSceneChange(), (testkit::SceneChange{"view.home", {{"scenes", "invite"}, {"page", "invitelist"}},
                                                          engine::Effect::SlideRight, 200}));
}

// Once the service has taken the submission, the editor is on its way out: until the shop's
// password is asked for and the screen has left, no button sends the shop again.
TEST_F(Saving, AfterAnAcceptedSubmissionNoButtonSendsTheShopAgain) {
    openFromMyShops(completeShop());
    h.platform().reply("editshop", ScriptedReply::json(done(), 100));
    h.platform().reply("generatepasswordshop", ScriptedReply::json(done(), 500));
    press("ส่งอนุมติ");
    h.answerAlert("ส่งอนุมติ");
    h.advance(150);
    ASSERT_EQ(sent("editshop"), 1u);
    ASSERT_EQ(h.scene(), "view.editshop") << "still waiting for the password";
    for (const char* button : {"ส่งอนุมติ", "บักทึกไว้ก่อน"}) {
        press(button);
        EXPECT_TRUE(h.platform().openAlerts().empty()) << button << ": no second question";
    }
    h.advance(600);
    EXPECT_EQ(sent("editshop"), 1u);
    EXPECT_EQ(sent("generatepasswordshop"), 1u);
    EXPECT_EQ(h.scene(), "view.home");
}

TEST_F(Saving, RefusalsAreToldAndTheAgentStays) {
    struct Case { const char* what; ScriptedReply save; std::optional<ScriptedReply> password; const char* message; bool toast; };
    for (const auto& c : {Case{"save refused", ScriptedReply::json(refused("บันทึกไม่ได้")), std::nullopt, "บันทึกไม่ได้", false},
                          Case{"password refused", ScriptedReply::json(done()), ScriptedReply::json(refused("ไม่พบร้านค้า")),
                               "ไม่พบร้านค้า", true},
                          Case{"save reply without a code", ScriptedReply::json({{"returnMessage", "ไม่ทราบผล"}}),
                               std::nullopt, "ไม่ทราบผล", false},
                          Case{"save reply no JSON", ScriptedReply::text("<html>"), std::nullopt,
                               "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง", false},
                          Case{"code as a number", ScriptedReply::json({{"returnCode", 0}, {"returnMessage", "รหัสผิดรูป"}}),
                               std::nullopt, "รหัสผิดรูป", false}}) {
        openFromMyShops(completeShop());
        h.platform().reply("editshop", c.save);
        if (c.password) h.platform().reply("generatepasswordshop", *c.password);
        press("ส่งอนุมติ");
        h.answerAlert("ส่งอนุมติ");
        h.advance(50);
        const auto alert = h.platform().lastAlert();
        ASSERT_TRUE(alert && alert->open) << c.what;
        EXPECT_EQ(alert->title, "แจ้งเตือน") << c.what;
        EXPECT_EQ(alert->message, c.message) << c.what;
        EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"}) << c.what;
        EXPECT_EQ(h.shows("ส่งอนุมัติร้านค้าแล้ว"), c.toast) << c.what;
        EXPECT_FALSE(h.platform().activityIndicatorShown()) << c.what;
        h.answerAlert("OK");
        h.advance(300);
        EXPECT_EQ(h.scene(), "view.editshop") << c.what;
        EXPECT_TRUE(find("ส่งอนุมติ")) << c.what << ": the buttons stay as they were built";
        press("ส่งอนุมติ");
        EXPECT_EQ(h.platform().openAlerts().size(), 1u) << c.what << ": the button takes a tap again";
        h.pressBack();
        leaveToHome();
    }
}

TEST_F(Saving, AfterATransportFailureTheClientsAlertIsTheOnlyOne) {
    openFromMyShops(completeShop());
    h.platform().reply("editshop", ScriptedReply::failure());
    // A draft is saved without a question, so the list of alerts can hold nothing but the one for
    // the failure.
    press("บักทึกไว้ก่อน");
    h.advance(20);
    ASSERT_EQ(h.platform().alerts().size(), 1u);
    EXPECT_EQ(h.platform().lastAlert()->title, h.app().dict("error"));
    EXPECT_FALSE(h.shows("บันทึกข้อมูลร้านค้าแล้ว"));
}

TEST_F(Saving, ADiscountChosenInThisVisitPassesItsCheck) {
    openFromMyShops(submittedShop({{"shopDiscount", ""}}));
    tapDiscount();
    h.advance(20);
    h.tap(*text("ทำเสร็จ"));
    h.advance(20);
    h.platform().reply("editshop", ScriptedReply::json(done()));
    press("บันทึก");
    ASSERT_EQ(sent("editshop"), 1u);
    EXPECT_EQ(lastSent("editshop")->at("discount"), "10");
}

TEST_F(Saving, ASubmissionConfirmedAfterTheAgentLeftStillGetsItsPassword) {
    openFromMyShops(completeShop());
    h.platform().reply("editshop", ScriptedReply::json(done(), 500));
    // The refusal would normally raise an alert, and with the editor gone it must not. The replies
    // are due 500 ms after the answer and 100 ms after that, 600 in all, inside the 700 waited.
    h.platform().reply("generatepasswordshop", ScriptedReply::json(refused("x"), 100));
    press("ส่งอนุมติ");
    h.answerAlert("ส่งอนุมติ");
    leaveToHome();
    h.advance(700);
    EXPECT_EQ(sent("generatepasswordshop"), 1u);
    EXPECT_FALSE(h.shows("ส่งอนุมัติร้านค้าแล้ว")) << "no toast over another screen";
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(h.platform().openAlerts().empty());
    EXPECT_EQ(h.scene(), "view.home");
    // The editor's own exit after a submission would have put invitelist here, so this value shows
    // that the late replies did not change the scene again.
    EXPECT_EQ(h.params()["page"], "invitehome");
}

// The toast of a saved draft stands over the top of the form: a field under it gives up its
// native input, which a phone would draw over the toast, until the toast has gone; the
// fields out of its way keep theirs.
TEST_F(Saving, AFieldUnderTheSavedToastIsDrawnUnderItUntilTheToastHasGone) {
    openFromMyShops(completeShop());
    const auto contact = input("กรอกเบอร์โทรศัพร้านค้า");
    ASSERT_TRUE(contact);
    // The contact number at the top of the screen, where the toast shows, as in the onboarding tour.
    reveal(*contact);
    const double toastTop = h.platform().device().statusBarHeight + 10;
    const double move = contact->contentBounds().yMin - toastTop;
    h.drag({my().width - 8, my().height * 0.8}, {my().width - 8, my().height * 0.8 - move}, 40);
    h.advance(1500);
    const auto native = [&] { return engine::nativeTextFields(h.engine().stage(), h.engine().content()); };
    const auto isNative = [&](const std::shared_ptr<engine::TextField>& field) {
        const auto all = native();
        return std::find(all.begin(), all.end(), field) != all.end();
    };
    ASSERT_TRUE(isNative(contact)) << "the contact field shown whole before the save";
    const auto email = input("กรอกอีเมล์ร้านค้า");
    ASSERT_TRUE(email);

    h.platform().reply("editshop", ScriptedReply::json(done()));
    h.tapText("บักทึกไว้ก่อน");
    h.advance(50);
    ASSERT_TRUE(h.shows("บันทึกข้อมูลร้านค้าแล้ว"));
    EXPECT_FALSE(isNative(contact)) << "under the toast";
    EXPECT_TRUE(engine::isShown(*contact, h.engine().content())) << "still shown, as pixels";
    EXPECT_TRUE(isNative(email)) << "out of the toast's way";

    h.advance(engine::kToastShowMs + engine::kToastFadeMs + 50);
    EXPECT_FALSE(h.shows("บันทึกข้อมูลร้านค้าแล้ว"));
    EXPECT_TRUE(isNative(contact)) << "the toast has gone";
}

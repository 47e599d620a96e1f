/*
 * Checks how the shop's position gets from the device's reports into the form and the saved draft.
 * The editor watches the position while it is open; the position button then opens a confirming
 * popup, or an alert if no position has been reported. Only a confirmed position changes the form,
 * and the popup blocks the form meanwhile. Reports must come before the button is touched, because
 * each visit starts without a position.
 */
#include "editshop_fixture.h"

using namespace editshop;

namespace {

struct Location : Editor {
    // Scrolls to the button and touches it; the 20 ms give the popup or the alert time to appear.
    void getPosition() {
        tapOn("รับพิกัด");
        h.advance(20);
    }
    bool popupOpen() const { return find("กำหนดตำแหน่งร้าน") && shown(*find("กำหนดตำแหน่งร้าน")); }
    void answerPopup(const char* button) {
        ASSERT_TRUE(popupOpen());
        h.tap(*text(button));
        // Long enough for the popup to be gone, so a caller can check the form straight away.
        h.advance(350);
    }
};

}  // namespace

TEST_F(Location, WithoutAReportedPositionTheAgentIsAskedToTurnOnGps) {
    openFromMyShops(completeShop());
    EXPECT_TRUE(h.platform().positionWatched());
    h.platform().reportPosition({});  // a report without a fix
    getPosition();
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "แจ้งเตือน");
    EXPECT_EQ(alert->message, "กรุณาเปิด GPS ของท่าน ก่อนที่จะกำหนดพิกัดตำแหน่งร้านค้า");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(popupOpen());
    EXPECT_FALSE(h.fields().empty()) << "the form stays free";
}

TEST_F(Location, AConfirmedPositionHasFourDecimalsInTheLineTheSaveAndTheNextLoad) {
    openFromMyShops(newShop());
    h.platform().reportPosition({13.75, 100.5});
    getPosition();
    ASSERT_TRUE(popupOpen());
    for (const auto& field : inputs()) EXPECT_FALSE(field->visible) << field->placeholder;
    EXPECT_FALSE(shown(*text("แนบไฟล์")));

    answerPopup("ยืนยัน");
    EXPECT_FALSE(popupOpen());
    // 13.75 is padded to "13.7500", and the draft sends the same text. A loaded shop shows its
    // stored values without the Lat and Long labels.
    EXPECT_EQ(text("Lat 13.7500 ,Long 100.5000")->alpha, 1);
    for (const auto& field : inputs()) EXPECT_TRUE(field->visible) << field->placeholder;
    const Json sent = saveDraft();
    EXPECT_EQ(sent["lat"], "13.7500");
    EXPECT_EQ(sent["long"], "100.5000");

    leaveToHome();
    openFromMyShops(with(newShop(), {{"shopLatitude", "13.7500"}, {"shopLongitude", "100.5000"}}));
    EXPECT_TRUE(find("13.7500 , 100.5000"));
}

TEST_F(Location, ConfirmTakesThePositionReportedLast) {
    openFromMyShops(newShop());
    h.platform().reportPosition({13.75, 100.5});
    getPosition();
    // Reported while the popup is already open. Confirm must use this one, rounded to four
    // decimals: 18.78765 gives 18.7877 and 98.99312 gives 98.9931.
    h.platform().reportPosition({18.78765, 98.99312});
    answerPopup("ยืนยัน");
    EXPECT_TRUE(find("Lat 18.7877 ,Long 98.9931"));
}

TEST_F(Location, CancelLeavesThePositionAsItWas) {
    openFromMyShops(completeShop());
    h.platform().reportPosition({13.75, 100.5});
    getPosition();
    answerPopup("ยกเลิก");
    // The reported position equals the shop's own, so the decimals tell the two apart: confirming
    // would show and send 13.7500, cancelling keeps 13.75.
    EXPECT_TRUE(find("13.75 , 100.5"));
    for (const auto& field : inputs()) EXPECT_TRUE(field->visible) << field->placeholder;
    const Json sent = saveDraft();
    EXPECT_EQ(sent["lat"], "13.75");
    EXPECT_EQ(sent["long"], "100.5");
}

TEST_F(Location, WhileThePopupIsOpenTheFormIsDeaf) {
    openFromMyShops(newShop());
    h.platform().reportPosition({13.75, 100.5});
    auto album = text("อัพโหลดภาพเกี่ยวกับร้านค้า");
    reveal(*album);
    auto draft = text("บักทึกไว้ก่อน");
    ASSERT_TRUE(shown(*draft));
    const engine::Bounds albumBox = album->contentBounds(), draftBox = draft->contentBounds();
    getPosition();
    ASSERT_TRUE(popupOpen());
    for (const engine::Bounds& b : {albumBox, draftBox}) h.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    h.advance(500);
    // A touch that got through would move to the album or send the draft.
    EXPECT_EQ(h.scene(), "view.editshop");
    EXPECT_TRUE(h.platform().requestsTo("editshop").empty());
    EXPECT_TRUE(popupOpen());
}

TEST_F(Location, ReportsEndWithTheVisit) {
    openFromMyShops(newShop());
    h.platform().reportPosition({13.75, 100.5});
    leaveToHome();
    EXPECT_FALSE(h.platform().positionWatched());

    openFromMyShops(newShop());
    EXPECT_TRUE(h.platform().positionWatched());
    // The position reported during the first visit must not be reused, so the button gives the GPS
    // alert instead of the popup.
    getPosition();
    EXPECT_EQ(h.platform().lastAlert()->message, "กรุณาเปิด GPS ของท่าน ก่อนที่จะกำหนดพิกัดตำแหน่งร้านค้า")
        << "every visit starts without a position";
}

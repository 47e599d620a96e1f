#include "editshop_fixture.h"

#include <fstream>
#include <regex>
#include <sstream>

using namespace editshop;

namespace {

// The nested braces make returnInfo a list holding one record, with the stored name as its
// imagename.
Json stored(const char* imagename) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", {{{"imagename", imagename}}}}};
}

struct Uploads : Editor {
    std::string photo() {
        std::ifstream file(h.platform().pathFor("assets/avatar-sample.jpg", engine::Folder::Package), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // The files of the caches folder whose names match.
    std::vector<std::string> cached(const char* pattern) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(h.platform().folders().caches()))
            if (std::regex_match(entry.path().filename().string(), std::regex(pattern)))
                names.push_back(entry.path().filename().string());
        return names;
    }
    std::string bytesOf(const std::string& name) {
        std::ifstream file(h.platform().pathFor(name, engine::Folder::Caches), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    static double shorterSide(const engine::DisplayObject& picture) {
        const engine::Bounds b = picture.contentBounds();
        return std::min(b.width(), b.height());
    }
    void touchThePicture() {
        scrollToTop();
        h.tapAt(my().centerX, orvani::navigationBarHeight(h.app()) + 12 + 37.5);
    }
};

}  // namespace

TEST_F(Uploads, AChosenShopPictureIsUploadedAndItsStoredNameSaved) {
    openFromMyShops(newShop());
    const auto avatar = h.shownImages("avatar-sample.jpg");
    ASSERT_FALSE(avatar.empty());
    for (const auto& picture : avatar) EXPECT_NEAR(shorterSide(*picture), 75, 0.5) << "the avatar at 75 %";

    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-new.png")));
    touchThePicture();
    h.advance(150);
    ASSERT_TRUE(h.platform().photoPickOpen());
    h.platform().choosePhoto(photo());
    h.advance(600);
    ASSERT_EQ(cached("avatar_member[0-9]{14}\\.png").size(), 1u);
    const auto preview = h.shownImages(cached("avatar_member[0-9]{14}\\.png").front());
    ASSERT_EQ(preview.size(), 1u);
    EXPECT_NEAR(shorterSide(*preview.front()), 75, 0.5) << "the chosen picture in its place, at the avatar's size";
    h.advance(1000);
    const auto upload = h.platform().lastRequestTo("uploadpict");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->header("Module"), "01");
    EXPECT_EQ(upload->header("Shopid"), "101");
    h.advance(100);
    EXPECT_EQ(saveDraft()["shoppict"], "shop-new.png");
}

TEST_F(Uploads, AnAttachedIdCardReplacesThePlaceholderAndIsSaved) {
    openFromMyShops(newShop(), "ร้านทดสอบ", "101");
    h.platform().reply("uploadpict", ScriptedReply::json(stored("idcard-stored.png")));
    tapOn("แนบไฟล์");
    h.advance(150);
    ASSERT_TRUE(h.platform().photoPickOpen());
    h.platform().choosePhoto(photo());
    h.advance(1100);
    const auto upload = h.platform().lastRequestTo("uploadpict");
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->header("Module"), "03");
    // regex_match wants the whole file name to fit: the shop id, exactly fourteen digits and the
    // ending.
    EXPECT_EQ(cached("idcard-101-[0-9]{14}\\.png").size(), 1u) << "the visit's local name";
    h.advance(100);
    EXPECT_EQ(text("idcard-stored.png")->alpha, 1);
    EXPECT_FALSE(find("กรุณาแนบไฟล์บัตรประชาชน"));
    EXPECT_EQ(saveDraft()["idcardpict"], "idcard-stored.png");
}

// The library opened from the form while a field is being edited: whether a photo is chosen or
// the library cancelled, the screen is back in its place with no keyboard, and what was typed
// stays in the field and is saved.
TEST_F(Uploads, ThePhotoLibraryOpenedWhileAFieldIsEditedLeavesTheScreenInPlaceAndTheTextKept) {
    for (const bool chosen : {true, false}) {
        SCOPED_TRACE(chosen ? "a photo chosen" : "the library cancelled");
        openFromMyShops(newShop());
        h.platform().reply("uploadpict", ScriptedReply::json(stored("idcard-stored.png")));
        auto line = input("กรอกไลน์ร้านค้า");
        ASSERT_TRUE(line);
        reveal(*line);
        h.type(*line, "@padaeng");
        h.advance(250);
        ASSERT_TRUE(line->editing());
        ASSERT_LT(editorContent().y, 0) << "slid up for the keyboard";
        auto button = text("แนบไฟล์");
        ASSERT_TRUE(button && shown(*button));

        h.tap(*button);
        h.advance(150);
        ASSERT_TRUE(h.platform().photoPickOpen());
        EXPECT_FALSE(line->editing()) << "the library takes the keyboard";
        if (chosen)
            h.platform().choosePhoto(photo());
        else
            h.platform().cancelPhotoPick();
        h.advance(1200);

        EXPECT_DOUBLE_EQ(editorContent().y, 0) << "back in its place, no black band";
        for (const auto& field : inputs()) EXPECT_FALSE(field->editing()) << "no keyboard opens by itself";
        EXPECT_TRUE(h.platform().openAlerts().empty());
        EXPECT_EQ(line->text(), "@padaeng");
        EXPECT_TRUE(engine::isFieldShown(*line, h.engine().content()));
        EXPECT_EQ(static_cast<bool>(find("idcard-stored.png")), chosen);
        EXPECT_EQ(static_cast<bool>(find("กรุณาแนบไฟล์บัตรประชาชน")), !chosen);

        // The field takes the keyboard again where it was left.
        h.type(*line, "1");
        h.advance(250);
        EXPECT_TRUE(line->editing());
        EXPECT_LT(editorContent().y, 0);
        touchForm();
        const Json sent = saveDraft();
        EXPECT_EQ(sent["ownerlineid"], "@padaeng1");
        EXPECT_EQ(sent["idcardpict"], chosen ? "idcard-stored.png" : "");
    }
}

TEST_F(Uploads, AnUploadThatEndsAfterTheEditorWasLeftChangesNothing) {
    openFromMyShops(newShop());
    // The reply's delay of 2000 ms outlasts the 1100 ms before leaving; the 2500 ms spent at home
    // then let it arrive with the editor gone.
    h.platform().reply("uploadpict", ScriptedReply::json(stored("late.png"), 2000));
    tapOn("แนบไฟล์");
    h.advance(150);
    h.platform().choosePhoto(photo());
    h.advance(1100);
    ASSERT_TRUE(h.platform().lastRequestTo("uploadpict"));
    leaveToHome();
    h.advance(2500);
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_TRUE(h.platform().openAlerts().empty());
    EXPECT_FALSE(h.platform().activityIndicatorShown());

    // A second visit shows that the late name has not taken the place of the ID card's
    // placeholder.
    openFromMyShops(newShop());
    EXPECT_TRUE(find("กรุณาแนบไฟล์บัตรประชาชน"));
}

// The agent picks the shop's picture and, within a second, attaches the ID card: each goes up as
// its own kind with its own photo, the circle shows the shop's photo, and each name lands in its
// own field. The ID card must never become the shop's public picture.
TEST_F(Uploads, TheShopPictureAndTheIdCardChosenInQuickSuccessionKeepTheirOwnPhotos) {
    std::ifstream file(h.platform().pathFor("assets/inviteHome.png", engine::Folder::Package), std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    const std::string card = read.str();
    for (double between : {0.0, 300.0}) {
        openFromMyShops(newShop());
        const size_t before = h.platform().requestsTo("uploadpict").size();
        h.platform().reply("uploadpict", ScriptedReply::json(stored("first-stored.png"), 200));
        h.platform().reply("uploadpict", ScriptedReply::json(stored("second-stored.png"), 200));
        touchThePicture();
        h.advance(150);
        ASSERT_TRUE(h.platform().photoPickOpen()) << between;
        h.platform().choosePhoto(photo());
        h.advance(between);
        // Quick flicks down the form to the button, as a hurried agent does.
        const double chosenAt = h.platform().now();
        auto button = text("แนบไฟล์");
        ASSERT_TRUE(button);
        for (int flick = 0; flick < 10 && button->contentBounds().yMax > my().height * 0.9; ++flick) {
            h.drag({my().width - 8, my().height * 0.9}, {my().width - 8, my().height * 0.1}, 3);
            h.advance(20);
        }
        touchForm();
        h.tap(*button);
        ASSERT_LT(h.platform().now() - chosenAt, 1400) << "the attach came while the shop picture waited";
        h.advance(150);
        ASSERT_TRUE(h.platform().photoPickOpen()) << between;
        h.platform().choosePhoto(card);
        h.advance(2500);
        const auto all = h.platform().requestsTo("uploadpict");
        ASSERT_EQ(all.size(), before + 2) << between;
        for (auto upload = all.begin() + static_cast<std::ptrdiff_t>(before); upload != all.end(); ++upload) {
            ASSERT_TRUE(upload->upload) << between;
            const bool shopPicture = upload->header("Module") == "01";
            EXPECT_TRUE(upload->upload->bytes == (shopPicture ? photo() : card))
                << between << ": " << upload->header("Module").value_or("") << " went up with the other photo";
        }
        // The replies go in the order of the uploads.
        const bool shopFirst = all[before].header("Module") == "01";
        const std::string shopName = shopFirst ? "first-stored.png" : "second-stored.png";
        const std::string cardName = shopFirst ? "second-stored.png" : "first-stored.png";
        EXPECT_TRUE(bytesOf(shopName) == photo()) << between << ": the circle's file";
        EXPECT_TRUE(h.platform().alerts().empty()) << between;
        EXPECT_TRUE(find(cardName)) << between;
        scrollToTop();
        EXPECT_FALSE(h.shownImages(shopName).empty()) << between << ": the circle";
        const Json sent = saveDraft();
        EXPECT_EQ(sent["shoppict"], shopName) << between;
        EXPECT_EQ(sent["idcardpict"], cardName) << between;
        leaveToHome();
    }
}

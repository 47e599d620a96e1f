/*
 * Drives the shop editor's picture uploads from the tap on a picture place to the name kept in the
 * saved draft. A test opens the editor, scripts the reply to "uploadpict", opens the photo picker,
 * hands it the sample's bytes and moves the clock on until the request has gone out. Two tests
 * then follow the stored name into the draft; the last leaves the editor while the reply is still
 * under way.
 */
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
    static double shorterSide(const engine::DisplayObject& picture) {
        // The shorter side gives the drawn size whatever the picture's shape: 100 by 75 points
        // also counts as 75.
        const engine::Bounds b = picture.contentBounds();
        return std::min(b.width(), b.height());
    }
    void touchThePicture() {
        scrollToTop();
        // The offsets hold for an unscrolled page, hence the scroll first. 37.5 is half of the
        // 75-point picture, so under a bar of 84 points the tap lands at 133.5.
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
    const auto preview = h.shownImages("select-photo.jpg");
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

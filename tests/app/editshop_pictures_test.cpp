#include "app/app.h"
#include "app/view/editshop_pictures.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using fake::ScriptedReply;
using testkit::AppHarness;

namespace {

constexpr const char* kStamp = "20261223101500";
constexpr const char* kScratch = "select-photo.jpg";
const std::string kUnreadable = "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง";

std::string assetBytes(const std::string& name) {
    std::ifstream in(fake::checkoutFolder() / "assets" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

engine::Json stored(const engine::Json& imagename) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", {{{"imagename", imagename}}}}};
}

const engine::Json kRefusal = {{"returnCode", "1503"}, {"returnMessage", "ไฟล์มีขนาดใหญ่เกินไป"}};

// A stand-in for the editor's content: a screen group on the stage with the picture slot in it
// (holding a placeholder like the editor's avatar), and the names the flows handed back.
struct Pictures : ::testing::Test {
    AppHarness h;
    std::shared_ptr<engine::Group> screen;
    std::shared_ptr<engine::Group> slot;
    std::vector<std::string> uploaded;
    const std::string photo = assetBytes("inviteHome.png");        // 320 × 400
    const std::string otherPhoto = assetBytes("avatar-sample.jpg");  // square

    void SetUp() override {
        h.launch();
        screen = engine::newGroup(h.engine().stage());
        slot = engine::newGroup(*screen);
        slot->x = h.app().myapp.centerX;
        slot->y = 120;
        engine::newImage(*slot, h.platform().pathFor("assets/avatar-sample.jpg", engine::Folder::Package), 100, 100);
    }

    orvani::PictureFlow flow(std::string localName) {
        return {engine::weak(screen), "77", std::move(localName),
                [this](const std::string& name) { uploaded.push_back(name); }};
    }
    const std::string shopLocal = orvani::shopPictureName(kStamp);
    const std::string idLocal = orvani::idCardName("77", kStamp);
    void pickShop() { orvani::pickShopPicture(h.app(), engine::weak(slot), flow(shopLocal)); }
    void attach() { orvani::attachIdCard(h.app(), flow(idLocal)); }

    std::filesystem::path cached(const std::string& name) { return h.platform().pathFor(name, engine::Folder::Caches); }
    bool isCached(const std::string& name) { return std::filesystem::exists(cached(name)); }
    std::string cachedBytes(const std::string& name) {
        std::ifstream in(cached(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    size_t uploads() { return h.platform().requestsTo("uploadpict").size(); }

    // The preview group in the slot and its picture, or nothing while the slot shows none.
    std::shared_ptr<engine::Group> preview() {
        if (slot->numChildren() != 1 || slot->children()[0]->kind() != engine::Kind::Group) return nullptr;
        return std::static_pointer_cast<engine::Group>(slot->children()[0]);
    }
    const engine::Image& previewPicture() {
        auto group = preview();
        if (!group || group->children().empty()) throw std::logic_error("the slot shows no chosen picture");
        return static_cast<const engine::Image&>(*group->children()[0]);
    }

    // The shop-picture flow from the touch to the upload request, with the photo chosen.
    void reachShopUpload(const std::string& bytes) {
        pickShop();
        h.advance(100);
        h.platform().choosePhoto(bytes);
        h.advance(1500);
    }
    void reachIdUpload(const std::string& bytes) {
        attach();
        h.advance(100);
        h.platform().choosePhoto(bytes);
        h.advance(1000);
    }
};

}  // namespace

TEST_F(Pictures, TheShopPictureIsPreviewedAfterHalfASecondAndUploadedASecondLater) {
    std::ofstream(cached(kScratch)) << "an old choice";
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-a.png"), 200));
    pickShop();
    EXPECT_FALSE(isCached(kScratch)) << "the stale choice is removed at once";
    h.advance(99);
    EXPECT_TRUE(h.platform().photoPicks().empty());
    h.advance(1);
    ASSERT_EQ(h.platform().photoPicks().size(), 1u);
    EXPECT_EQ(h.platform().photoPicks()[0].folder, engine::Folder::Caches);
    EXPECT_EQ(h.platform().photoPicks()[0].fileName, kScratch);

    h.platform().choosePhoto(photo);
    EXPECT_EQ(slot->numChildren(), 0u) << "the old picture goes at once";
    h.advance(499);
    EXPECT_EQ(slot->numChildren(), 0u);
    h.advance(1);
    ASSERT_TRUE(preview());
    EXPECT_EQ(preview()->xScale, 0.75);
    EXPECT_EQ(preview()->yScale, 0.75);
    EXPECT_EQ(previewPicture().file(), cached(kScratch));
    EXPECT_EQ(previewPicture().width, 100);
    EXPECT_EQ(previewPicture().height, 125) << "fitted: the shorter side fills the circle";
    EXPECT_TRUE(previewPicture().mask);
    EXPECT_LT(previewPicture().alpha, 0.1);
    h.advance(engine::kDefaultTweenMs + 20);
    EXPECT_EQ(previewPicture().alpha, 1) << "faded in";

    h.advance(999 - engine::kDefaultTweenMs - 20);
    EXPECT_EQ(uploads(), 0u);
    h.advance(1);
    ASSERT_EQ(uploads(), 1u);
    const auto request = *h.platform().lastRequestTo("uploadpict");
    EXPECT_EQ(request.header("Module"), "01");
    EXPECT_EQ(request.header("Shopid"), "77");
    ASSERT_TRUE(request.upload);
    EXPECT_EQ(request.upload->bytes, photo);
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    EXPECT_FALSE(isCached(kScratch));
    EXPECT_EQ(cachedBytes(shopLocal), photo);
    EXPECT_EQ(previewPicture().file(), cached(shopLocal)) << "the preview follows its file";

    h.advance(200);
    EXPECT_EQ(uploaded, std::vector<std::string>{"shop-77-a.png"});
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(h.platform().alerts().empty());
    EXPECT_FALSE(isCached(shopLocal));
    EXPECT_EQ(cachedBytes("shop-77-a.png"), photo) << "in the picture cache under the service's name";
    EXPECT_EQ(previewPicture().file(), cached("shop-77-a.png"));
}

TEST_F(Pictures, TheIdCardIsUploadedASecondAfterTheChoiceWithoutPreview) {
    h.platform().reply("uploadpict", ScriptedReply::json(stored("idcard-77.png")));
    attach();
    h.advance(100);
    ASSERT_EQ(h.platform().photoPicks().size(), 1u);
    EXPECT_EQ(h.platform().photoPicks()[0].fileName, kScratch);
    h.platform().choosePhoto(otherPhoto);
    h.advance(999);
    EXPECT_EQ(uploads(), 0u);
    h.advance(1);
    ASSERT_EQ(uploads(), 1u);
    const auto request = *h.platform().lastRequestTo("uploadpict");
    EXPECT_EQ(request.header("Module"), "03");
    EXPECT_EQ(request.header("Shopid"), "77");
    EXPECT_EQ(request.upload->bytes, otherPhoto);
    EXPECT_EQ(cachedBytes(idLocal), otherPhoto);
    EXPECT_FALSE(preview()) << "the slot keeps the shop's picture";
    EXPECT_EQ(slot->numChildren(), 1u);
    h.advance(10);
    EXPECT_EQ(uploaded, std::vector<std::string>{"idcard-77.png"});
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Pictures, NoChoiceChangesNothing) {
    for (bool shop : {true, false}) {
        for (bool cancel : {true, false}) {
            shop ? pickShop() : attach();
            h.advance(100);
            if (cancel)
                h.platform().cancelPhotoPick();
            else
                h.platform().choosePhoto("no picture at all");
            h.advance(3000);
            EXPECT_EQ(slot->numChildren(), 1u) << shop << cancel;
            EXPECT_FALSE(preview()) << shop << cancel;
        }
    }
    EXPECT_EQ(uploads(), 0u);
    EXPECT_TRUE(uploaded.empty());
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(Pictures, ARefusedOrFailedUploadLeavesTheNamesAsTheyWere) {
    const std::string submit = h.app().dict("submit");
    const std::string warning = h.app().dict("warning");
    ScriptedReply halfway = ScriptedReply::failure("connection reset");
    halfway.delayMs = 400;
    halfway.progress = {{300, 1000}, {600, 1000}};
    struct Case {
        const char* name;
        ScriptedReply reply;
        // What each flow shows after the service client's own alert.
        std::vector<std::string> shopAlerts, idAlerts;
    };
    for (const auto& c : std::vector<Case>{
             {"refused", ScriptedReply::json(kRefusal), {"แจ้งเตือน|ไฟล์มีขนาดใหญ่เกินไป|ตกลง"},
              {warning + "|ไฟล์มีขนาดใหญ่เกินไป|" + submit}},
             {"failing halfway", halfway, {}, {}},
             {"no body", ScriptedReply::noBody(), {}, {}},
             {"no JSON", ScriptedReply::text("<html>"), {"แจ้งเตือน|" + kUnreadable + "|ตกลง"},
              {warning + "|" + kUnreadable + "|" + submit}}}) {
        for (bool shop : {true, false}) {
            const std::string flowName = std::string(c.name) + (shop ? ", shop picture" : ", ID card");
            const size_t alertsBefore = h.platform().alerts().size();
            const size_t uploadsBefore = uploads();
            h.platform().reply("uploadpict", c.reply);
            shop ? reachShopUpload(photo) : reachIdUpload(photo);
            ASSERT_EQ(uploads(), uploadsBefore + 1) << flowName;
            h.advance(500);
            EXPECT_TRUE(uploaded.empty()) << flowName;
            EXPECT_FALSE(h.platform().activityIndicatorShown()) << flowName;
            ASSERT_GT(h.platform().alerts().size(), alertsBefore) << flowName << ": the client's alert";
            std::vector<std::string> ours;
            for (size_t i = alertsBefore + 1; i < h.platform().alerts().size(); ++i) {
                const auto& alert = h.platform().alerts()[i];
                ours.push_back(alert.title + "|" + alert.message + "|" + alert.buttons.at(0));
            }
            EXPECT_EQ(ours, shop ? c.shopAlerts : c.idAlerts) << flowName;
            if (shop) {
                EXPECT_EQ(previewPicture().file(), cached(shopLocal)) << "the chosen picture stays on screen";
            }
        }
    }
}

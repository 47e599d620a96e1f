/*
 * Tests the two picture flows of the shop editor, the shop picture and the owner's ID card, on a
 * bare screen instead of the real form. A flow opens the photo library, takes the chosen file from
 * a scratch name to a local name, uploads it and hands the name given by the service to a
 * callback. The shop picture is also previewed, and the preview follows its file through each
 * renaming. The delays are part of what is tested, so the clock is often stopped one millisecond
 * before a step. A flow must end quietly once its screen is gone.
 */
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

// Fixed, so that the local file names made from it can be predicted.
constexpr const char* kStamp = "20261223101500";
// The name in the caches folder under which the library leaves the chosen photo. Both flows use
// it, so an old file there has to be removed before a new pick.
constexpr const char* kScratch = "select-photo.jpg";
// The message expected when the service's answer cannot be read or names no usable file.
const std::string kUnreadable = "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง";

// Opened as binary so that picture bytes come back unchanged. A file that cannot be opened gives
// an empty string, not an error.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A successful upload reply with a single record. The name is Json, so a test can also send a
// number, null or an array.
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
    // Filled by the callback in flow(), in the order of the calls. An empty list means that no
    // upload was accepted.
    std::vector<std::string> uploaded;
    // Two different pictures, so that the cached bytes show which choice a file came from.
    const std::string photo = fileBytes(fake::checkoutFolder() / "assets/inviteHome.png");        // 320 × 400
    const std::string otherPhoto = fileBytes(fake::checkoutFolder() / "assets/avatar-sample.jpg");  // square

    void SetUp() override {
        h.launch();
        // Past the splash and its move to the sign-in screen: touches are ignored during a move.
        h.advance(3500);
        screen = engine::newGroup(h.engine().stage());
        slot = engine::newGroup(*screen);
        slot->x = h.app().myapp.centerX;
        slot->y = 120;
        slot->xScale = slot->yScale = 0.75;
        // The placeholder is an image placed directly in the slot, while a preview is a group.
        // preview() relies on that difference.
        engine::newImage(*slot, h.platform().pathFor("assets/avatar-sample.jpg", engine::Folder::Package), 100, 100);
    }

    // The screen is passed weakly, so removing it in a test is what tells the flow that its form
    // is gone. The callback captures this fixture, which outlives the flow because it also owns
    // the harness.
    orvani::PictureFlow flow(std::string localName) {
        return {engine::weak(screen), "77", std::move(localName),
                [this](const std::string& name) { uploaded.push_back(name); }};
    }
    // Made once per test, so a second pick uses the same local name and replaces the earlier file.
    const std::string shopLocal = orvani::shopPictureName(kStamp);
    const std::string idLocal = orvani::idCardName("77", kStamp);
    void pickShop() { orvani::pickShopPicture(h.app(), engine::weak(slot), flow(shopLocal)); }
    void attach() { orvani::attachIdCard(h.app(), flow(idLocal)); }

    std::filesystem::path cached(const std::string& name) { return h.platform().pathFor(name, engine::Folder::Caches); }
    bool isCached(const std::string& name) { return std::filesystem::exists(cached(name)); }
    std::string cachedBytes(const std::string& name) { return fileBytes(cached(name)); }
    size_t uploads() { return h.platform().requestsTo("uploadpict").size(); }

    // The preview group in the slot and its picture, or nothing while the slot shows none.
    std::shared_ptr<engine::Group> preview() {
        // The kind must be checked before the cast, because the slot may still hold the
        // placeholder image.
        if (slot->numChildren() != 1 || slot->children()[0]->kind() != engine::Kind::Group) return nullptr;
        return std::static_pointer_cast<engine::Group>(slot->children()[0]);
    }
    const engine::Image& previewPicture() {
        auto group = preview();
        // Throws because a reference cannot stand for "no picture"; the test then fails here with
        // a clear reason.
        if (!group || group->children().empty()) throw std::logic_error("the slot shows no chosen picture");
        return static_cast<const engine::Image&>(*group->children()[0]);
    }

    // The shop-picture flow from the touch to the upload request, with the photo chosen.
    void reachShopUpload(const std::string& bytes) {
        pickShop();
        // The library opens 100 ms after the touch, and a photo can only be chosen once it is
        // open.
        h.advance(100);
        h.platform().choosePhoto(bytes);
        // 500 ms until the preview and 1000 more until the upload, so the request has just been
        // sent on return.
        h.advance(1500);
    }
    void reachIdUpload(const std::string& bytes) {
        attach();
        h.advance(100);
        h.platform().choosePhoto(bytes);
        // Without a preview the upload follows 1000 ms after the choice.
        h.advance(1000);
    }
};

}  // namespace

TEST_F(Pictures, TheShopPictureIsPreviewedAfterHalfASecondAndUploadedASecondLater) {
    // The temporary stream is closed at the end of the statement, so the old file is on disk
    // before the flow starts.
    std::ofstream(cached(kScratch)) << "an old choice";
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-a.png"), 200));
    pickShop();
    EXPECT_FALSE(isCached(kScratch)) << "the stale choice is removed at once";
    // 99 ms and then 1 more pin the delay to exactly 100. The same pattern is used below for the
    // preview and the upload.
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
    EXPECT_EQ(previewPicture().file(), cached(kScratch));
    EXPECT_EQ(previewPicture().width, 100);
    // The photo is 320 × 400 and the circle 100 wide: scaled by 100 / 320, the height becomes 125,
    // and the mask hides what sticks out.
    EXPECT_EQ(previewPicture().height, 125) << "fitted: the shorter side fills the circle";
    // The slot is scaled by 0.75, so 100 units measure 75 on the stage.
    EXPECT_EQ(previewPicture().contentBounds().width(), 75) << "at the avatar's 75 %";
    EXPECT_TRUE(previewPicture().mask);
    EXPECT_LT(previewPicture().alpha, 0.1);
    h.advance(engine::kDefaultTweenMs + 20);
    EXPECT_EQ(previewPicture().alpha, 1) << "faded in";

    // Together with the wait for the fade this makes 999 ms since the preview, one short of the
    // upload.
    h.advance(999 - engine::kDefaultTweenMs - 20);
    EXPECT_EQ(uploads(), 0u);
    h.advance(1);
    ASSERT_EQ(uploads(), 1u);
    const auto request = *h.platform().lastRequestTo("uploadpict");
    // The Module header tells the service which kind of picture it gets: "01" here, "03" for the
    // ID card.
    EXPECT_EQ(request.header("Module"), "01");
    EXPECT_EQ(request.header("Shopid"), "77");
    ASSERT_TRUE(request.upload);
    // Compared inside EXPECT_TRUE so that a failure does not print the bytes of two pictures.
    EXPECT_TRUE(request.upload->bytes == photo);
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    // By the time of the request the photo has been moved from the scratch name to the local one,
    // and the preview has to point to the new file.
    EXPECT_FALSE(isCached(kScratch));
    EXPECT_TRUE(cachedBytes(shopLocal) == photo);
    EXPECT_EQ(previewPicture().file(), cached(shopLocal)) << "the preview follows its file";

    // The reply arrives now. The file moves once more, from the local name to the service's, and
    // only then is the name usable by the form.
    h.advance(200);
    EXPECT_EQ(uploaded, std::vector<std::string>{"shop-77-a.png"});
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(h.platform().alerts().empty());
    EXPECT_FALSE(isCached(shopLocal));
    EXPECT_TRUE(cachedBytes("shop-77-a.png") == photo) << "in the picture cache under the service's name";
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
    EXPECT_TRUE(request.upload->bytes == otherPhoto);
    EXPECT_TRUE(cachedBytes(idLocal) == otherPhoto);
    // preview() is empty because the slot still holds the plain placeholder image, and the count
    // of one shows that it was not removed.
    EXPECT_FALSE(preview()) << "the slot keeps the shop's picture";
    EXPECT_EQ(slot->numChildren(), 1u);
    h.advance(10);
    EXPECT_EQ(uploaded, std::vector<std::string>{"idcard-77.png"});
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Pictures, NoChoiceChangesNothing) {
    // Four rounds: each flow once with a cancelled pick and once with bytes that are no picture.
    // Both must leave the slot, the service and the user alone.
    for (bool shop : {true, false}) {
        for (bool cancel : {true, false}) {
            shop ? pickShop() : attach();
            h.advance(100);
            if (cancel)
                h.platform().cancelPhotoPick();
            else
                h.platform().choosePhoto("no picture at all");
            // Well past the 1500 ms of the longer flow, so a late preview or upload would show.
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
    // The ID card's alerts take title and button from the app's dictionary, while those of the
    // shop picture are expected as fixed texts.
    const std::string submit = h.app().dict("submit");
    const std::string warning = h.app().dict("warning");
    // Reports 300 and then 600 of 1000 bytes sent and fails after 400 ms, so the upload breaks off
    // once it has visibly begun.
    ScriptedReply halfway = ScriptedReply::failure("connection reset");
    halfway.delayMs = 400;
    halfway.progress = {{300, 1000}, {600, 1000}};
    struct Case {
        const char* name;
        ScriptedReply reply;
        // What each flow shows after the service client's own alert.
        std::vector<std::string> shopAlerts, idAlerts;
    };
    // Each alert is written as title|message|button. Empty lists mean that the client's own alert
    // is enough and the flow adds none.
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
            // Longer than the slowest reply, the 400 ms failure.
            h.advance(500);
            EXPECT_TRUE(uploaded.empty()) << flowName;
            EXPECT_FALSE(h.platform().activityIndicatorShown()) << flowName;
            ASSERT_GT(h.platform().alerts().size(), alertsBefore) << flowName << ": the client's alert";
            std::vector<std::string> ours;
            // The alert at index alertsBefore is the client's own and is skipped. With 3 alerts
            // before the round, the client's is number 3 and the flow's start at 4.
            for (size_t i = alertsBefore + 1; i < h.platform().alerts().size(); ++i) {
                const auto& alert = h.platform().alerts()[i];
                ours.push_back(alert.title + "|" + alert.message + "|" + alert.buttons.at(0));
            }
            EXPECT_EQ(ours, shop ? c.shopAlerts : c.idAlerts) << flowName;
            if (shop) {
                // The upload failed, so the file never got a service name and stays under the
                // local one.
                EXPECT_EQ(previewPicture().file(), cached(shopLocal)) << "the chosen picture stays on screen";
            }
        }
    }
}

TEST_F(Pictures, ChoosingAgainFromThePreviewUploadsUnderTheSameLocalNameAndTheSecondNameWins) {
    // Scripted replies are used in order: the first upload gets a.png, the second b.png.
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-a.png")));
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-b.png"), 10));
    reachShopUpload(photo);
    h.advance(10);
    // The placeholder is gone by now, so the preview itself has to take the touch and start the
    // flow again.
    h.tap(previewPicture());
    h.advance(100);
    ASSERT_EQ(h.platform().photoPicks().size(), 2u) << "the preview starts the flow again";
    h.platform().choosePhoto(otherPhoto);
    h.advance(1499);
    EXPECT_EQ(uploads(), 1u);
    h.advance(1);
    ASSERT_EQ(uploads(), 2u);
    EXPECT_TRUE(h.platform().lastRequestTo("uploadpict")->upload->bytes == otherPhoto);
    EXPECT_TRUE(cachedBytes(shopLocal) == otherPhoto) << "the same local name";
    h.advance(10);
    EXPECT_EQ(uploaded, (std::vector<std::string>{"shop-77-a.png", "shop-77-b.png"}));
    // The second upload reuses the local name but not the service's, so the first picture's cached
    // file must keep its own bytes.
    EXPECT_TRUE(cachedBytes("shop-77-a.png") == photo);
    EXPECT_TRUE(cachedBytes("shop-77-b.png") == otherPhoto);
    EXPECT_EQ(previewPicture().file(), cached("shop-77-b.png"));
    // The new preview replaces the old one instead of lying on top of it.
    EXPECT_EQ(slot->numChildren(), 1u);
}

TEST_F(Pictures, AnUploadOvertakenByALaterChoiceLeavesTheFormAndCacheToIt) {
    // The first upload is answered after 5000 ms, the second after 100, so the replies arrive in
    // the opposite order of the choices.
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-slow.png"), 5000));
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-b.png"), 100));
    reachShopUpload(photo);
    h.tap(previewPicture());
    h.advance(100);
    h.platform().choosePhoto(otherPhoto);
    // 1500 ms bring the second upload and 100 more its reply, while the first is still unanswered.
    h.advance(1600);
    ASSERT_EQ(uploads(), 2u);
    EXPECT_EQ(uploaded, std::vector<std::string>{"shop-77-b.png"});
    h.advance(5000);
    EXPECT_EQ(uploaded, std::vector<std::string>{"shop-77-b.png"}) << "the earlier picture's late reply changes nothing";
    // By then the local file belongs to the later choice. Storing it under the slow reply's name
    // would take that picture away.
    EXPECT_FALSE(isCached("shop-77-slow.png"));
    EXPECT_TRUE(cachedBytes("shop-77-b.png") == otherPhoto);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Pictures, LeavingTheScreenMidFlowDoesNothingMore) {
    // The moments at which the screen can vanish, in the order in which a flow reaches them.
    enum class Step { BeforeTheLibrary, InTheLibrary, BeforeThePreview, BeforeTheUpload, DuringTheUpload };
    struct Case { Step step; const char* name; };
    for (bool shop : {true, false}) {
        for (auto [step, name] : {Case{Step::BeforeTheLibrary, "before the library opens"},
                                  {Step::InTheLibrary, "while the library is open"},
                                  {Step::BeforeThePreview, "between the choice and the preview"},
                                  {Step::BeforeTheUpload, "between the preview and the upload"},
                                  {Step::DuringTheUpload, "during the upload"}}) {
            const std::string flowName = std::string(name) + (shop ? ", shop picture" : ", ID card");
            // Each round gets a new screen with an empty slot. The test holds both groups itself,
            // so the slot can still be examined after the screen is removed.
            screen->removeSelf();
            screen = engine::newGroup(h.engine().stage());
            slot = engine::newGroup(*screen);
            const size_t picksBefore = h.platform().photoPicks().size();
            const size_t uploadsBefore = uploads();
            const size_t alertsBefore = h.platform().alerts().size();
            // Most rounds never reach the upload and leave this reply unused. That does no harm,
            // because every round scripts the same one.
            h.platform().reply("uploadpict", ScriptedReply::json(kRefusal, 300));
            // The binding is copied into a variable of the lambda's own, since structured bindings
            // cannot be captured directly before C++20.
            auto leave = [&, step = step](Step at) {
                if (at == step) screen->removeSelf();
            };

            shop ? pickShop() : attach();
            leave(Step::BeforeTheLibrary);
            h.advance(100);
            // The library never opened, so there is no pick to answer. That is right only if the
            // screen was removed before it.
            if (h.platform().photoPicks().size() == picksBefore) {
                EXPECT_EQ(step, Step::BeforeTheLibrary) << flowName;
                continue;
            }
            leave(Step::InTheLibrary);
            h.platform().choosePhoto(photo);
            // For the shop picture the stops fall at 300, 800 and 1500 ms, around the preview at
            // 500 and on the upload at 1500. The ID card has no preview, so two stops share 500 ms
            // and the upload follows at 1000.
            h.advance(shop ? 300 : 500);
            leave(Step::BeforeThePreview);
            h.advance(shop ? 500 : 0);
            leave(Step::BeforeTheUpload);
            h.advance(shop ? 700 : 500);
            leave(Step::DuringTheUpload);
            h.advance(3000);

            // The comparison adds 1 only for the round in which the request had already gone out.
            EXPECT_EQ(uploads(), uploadsBefore + (step == Step::DuringTheUpload)) << flowName;
            EXPECT_TRUE(uploaded.empty()) << flowName;
            // In the later shop rounds a preview was already up, so it has to go with the screen.
            EXPECT_EQ(slot->numChildren(), 0u) << flowName << ": nothing put on the gone screen";
            EXPECT_EQ(h.platform().alerts().size(), alertsBefore + (step == Step::DuringTheUpload))
                << flowName << ": at most the client's own alert";
            EXPECT_FALSE(h.platform().activityIndicatorShown()) << flowName;
        }
    }
}

TEST_F(Pictures, AServiceNameThatLeadsOutOfTheCachesFolderIsRefused) {
    // Kept to show at the end that the app's database was not replaced by a picture.
    const std::string store = fileBytes(h.platform().pathFor("data.sqlite", engine::Folder::Documents));
    // Names with a parent folder, an absolute path, a subfolder or a backslash, then "..", an
    // empty text and two values that are no name at all. A usable name is a plain file name.
    for (const engine::Json& imagename : {engine::Json("../documents/data.sqlite"), engine::Json("/tmp/x.png"),
                                          engine::Json("pict/a.png"), engine::Json("..\\a.png"), engine::Json(".."),
                                          engine::Json(""), engine::Json(nullptr), engine::Json::array()}) {
        const size_t alertsBefore = h.platform().alerts().size();
        h.platform().reply("uploadpict", ScriptedReply::json(stored(imagename)));
        reachShopUpload(photo);
        h.advance(10);
        EXPECT_TRUE(uploaded.empty()) << imagename;
        EXPECT_TRUE(isCached(shopLocal)) << imagename << ": the file stays where it was";
        // The reply itself reports success, so the client stays quiet and this one alert is the
        // flow's.
        ASSERT_EQ(h.platform().alerts().size(), alertsBefore + 1) << imagename;
        EXPECT_EQ(h.platform().lastAlert()->message, kUnreadable) << imagename;
    }
    EXPECT_TRUE(h.platform().logged("uploadpict: no usable imagename \"../documents/data.sqlite\""));
    EXPECT_TRUE(fileBytes(h.platform().pathFor("data.sqlite", engine::Folder::Documents)) == store);
}

TEST_F(Pictures, TheNameOfTheLastRecordIsTakenAsTextOrNumber) {
    // Two records, one name as text and one as a number. The last one counts, and 4711 is handed
    // over as "4711".
    const engine::Json records = {{"returnCode", "0000"},
                                  {"returnInfo", {{{"imagename", "first.png"}}, {{"imagename", 4711}}}}};
    h.platform().reply("uploadpict", ScriptedReply::json(records));
    reachIdUpload(photo);
    h.advance(10);
    EXPECT_EQ(uploaded, std::vector<std::string>{"4711"});
}

TEST_F(Pictures, AnIdCardNameWithAFolderInItsShopIsNotWritten) {
    // The shop id becomes part of the file name, so "../77" brings a folder separator into it. The
    // flow must stop before it moves the photo.
    orvani::attachIdCard(h.app(), flow(orvani::idCardName("../77", kStamp)));
    h.advance(100);
    h.platform().choosePhoto(photo);
    h.advance(1500);
    EXPECT_EQ(uploads(), 0u);
    // The photo still lies under the scratch name, which shows that nothing was written elsewhere.
    EXPECT_TRUE(isCached(kScratch));
    EXPECT_TRUE(h.platform().logged("no usable local name"));
}

TEST(PictureNames, AreMadeFromTheStampAndTheShop) {
    const std::string stamp = orvani::uploadStamp();
    // Fourteen digits, like kStamp. The first four must read as a recent year and the next two as
    // a month, which also checks their order.
    ASSERT_EQ(stamp.size(), 14u);
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
    EXPECT_GE(std::stoi(stamp.substr(0, 4)), 2024) << stamp;
    EXPECT_LE(std::stoi(stamp.substr(4, 2)), 12) << stamp;
    EXPECT_EQ(orvani::shopPictureName(kStamp), "avatar_member20261223101500.png");
    EXPECT_EQ(orvani::idCardName("77", kStamp), "idcard-77-20261223101500.png");
}

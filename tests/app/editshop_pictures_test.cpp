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
using orvani::PictureKind;
using testkit::AppHarness;

namespace {

constexpr const char* kStamp = "20261223101500";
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
// (holding a placeholder like the editor's avatar, and starting the shop-picture flow when
// touched, as the editor's does), the visit's two flows, and the names they handed back.
struct Pictures : ::testing::Test {
    AppHarness h;
    std::shared_ptr<engine::Group> screen;
    std::shared_ptr<engine::Group> slot;
    std::shared_ptr<orvani::ShopPictures> pictures;
    std::vector<std::string> uploaded;
    std::vector<PictureKind> uploadedKinds;
    // Two different pictures, so that the cached bytes show which choice a file came from.
    const std::string photo = fileBytes(fake::checkoutFolder() / "assets/inviteHome.png");        // 320 × 400
    const std::string otherPhoto = fileBytes(fake::checkoutFolder() / "assets/avatar-sample.jpg");  // square

    void SetUp() override {
        h.launch();
        // Past the splash and its move to the sign-in screen: touches are ignored during a move.
        h.advance(3500);
        newVisit();
    }

    void newVisit(const std::string& shopid = "77") {
        if (screen) screen->removeSelf();
        screen = engine::newGroup(h.engine().stage());
        slot = engine::newGroup(*screen);
        slot->x = h.app().myapp.centerX;
        slot->y = 120;
        slot->xScale = slot->yScale = 0.75;
        engine::newImage(*slot, h.platform().pathFor("assets/avatar-sample.jpg", engine::Folder::Package), 100, 100);
        pictures = std::make_shared<orvani::ShopPictures>(
            h.app(), orvani::ShopPictures::Setup{engine::weak(screen), engine::weak(slot), shopid, kStamp,
                                                 [this](PictureKind kind, const std::string& name) {
                                                     uploaded.push_back(name);
                                                     uploadedKinds.push_back(kind);
                                                 }});
        slot->addTouchListener([flows = std::weak_ptr<orvani::ShopPictures>(pictures)](const engine::TouchEvent& e) {
            if (auto p = flows.lock(); p && e.phase == engine::TouchPhase::Ended) p->start(PictureKind::ShopPicture);
            return true;
        });
    }

    const std::string shopLocal = orvani::shopPictureName(kStamp);
    const std::string idLocal = orvani::idCardName("77", kStamp);
    const std::string shopScratch = orvani::ShopPictures::scratchName(PictureKind::ShopPicture);
    const std::string idScratch = orvani::ShopPictures::scratchName(PictureKind::IdCard);
    void pickShop() { pictures->start(PictureKind::ShopPicture); }
    void attach() { pictures->start(PictureKind::IdCard); }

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
    std::ofstream(cached(shopScratch)) << "an old choice";
    h.platform().reply("uploadpict", ScriptedReply::json(stored("shop-77-a.png"), 200));
    pickShop();
    EXPECT_FALSE(isCached(shopScratch)) << "the stale choice is removed at once";
    h.advance(99);
    EXPECT_TRUE(h.platform().photoPicks().empty());
    h.advance(1);
    ASSERT_EQ(h.platform().photoPicks().size(), 1u);
    EXPECT_EQ(h.platform().photoPicks()[0].folder, engine::Folder::Caches);
    EXPECT_EQ(h.platform().photoPicks()[0].fileName, shopScratch);

    h.platform().choosePhoto(photo);
    EXPECT_EQ(slot->numChildren(), 0u) << "the old picture goes at once";
    EXPECT_FALSE(isCached(shopScratch));
    EXPECT_TRUE(cachedBytes(shopLocal) == photo) << "the choice is the flow's own file at once";
    h.advance(499);
    EXPECT_EQ(slot->numChildren(), 0u);
    h.advance(1);
    ASSERT_TRUE(preview());
    EXPECT_EQ(previewPicture().file(), cached(shopLocal));
    EXPECT_EQ(previewPicture().width, 100);
    EXPECT_EQ(previewPicture().height, 125) << "fitted: the shorter side fills the circle";
    EXPECT_EQ(previewPicture().contentBounds().width(), 75) << "at the avatar's 75 %";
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
    EXPECT_TRUE(request.upload->bytes == photo);
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(cachedBytes(shopLocal) == photo);

    h.advance(200);
    EXPECT_EQ(uploaded, std::vector<std::string>{"shop-77-a.png"});
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(h.platform().alerts().empty());
    EXPECT_FALSE(isCached(shopLocal));
    EXPECT_TRUE(cachedBytes("shop-77-a.png") == photo) << "in the picture cache under the service's name";
    EXPECT_EQ(previewPicture().file(), cached("shop-77-a.png")) << "the preview follows its file";
    EXPECT_EQ(uploadedKinds, std::vector<PictureKind>{PictureKind::ShopPicture});
}

TEST_F(Pictures, TheIdCardIsUploadedASecondAfterTheChoiceWithoutPreview) {
    h.platform().reply("uploadpict", ScriptedReply::json(stored("idcard-77.png")));
    attach();
    h.advance(100);
    ASSERT_EQ(h.platform().photoPicks().size(), 1u);
    EXPECT_EQ(h.platform().photoPicks()[0].fileName, idScratch);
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
    EXPECT_FALSE(preview()) << "the slot keeps the shop's picture";
    EXPECT_EQ(slot->numChildren(), 1u);
    h.advance(10);
    EXPECT_EQ(uploaded, std::vector<std::string>{"idcard-77.png"});
    EXPECT_EQ(uploadedKinds, std::vector<PictureKind>{PictureKind::IdCard});
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Pictures, ACancelledLibraryChangesNothingAndAnUnusableChoiceGetsOneAlert) {
    const std::string notPicture = "แจ้งเตือน|" + h.app().dict("photo_not_picture");
    const std::string unusable = "แจ้งเตือน|" + h.app().dict("photo_unusable");
    enum class Answer { Cancel, Unusable, NoPicture, RenameFails };
    struct Case { Answer answer; const char* name; std::string alert; };
    for (bool shop : {true, false}) {
        for (const auto& c : {Case{Answer::Cancel, "cancelled", ""},
                              Case{Answer::Unusable, "a file the library could not read", notPicture},
                              Case{Answer::NoPicture, "no picture", notPicture},
                              Case{Answer::RenameFails, "the move fails", unusable}}) {
            const std::string name = std::string(c.name) + (shop ? ", shop picture" : ", ID card");
            const size_t alertsBefore = h.platform().alerts().size();
            const size_t picksBefore = h.platform().photoPicks().size();
            if (c.answer == Answer::RenameFails) h.platform().failRename(shop ? shopScratch : idScratch, "disk full");
            shop ? pickShop() : attach();
            h.advance(100);
            if (c.answer == Answer::Cancel)
                h.platform().cancelPhotoPick();
            else if (c.answer == Answer::Unusable)
                h.platform().chooseUnusablePhoto();
            else
                h.platform().choosePhoto(c.answer == Answer::NoPicture ? "no picture at all" : photo);
            h.advance(3000);
            h.platform().failRename(shop ? shopScratch : idScratch, "");
            EXPECT_EQ(slot->numChildren(), 1u) << name;
            EXPECT_FALSE(preview()) << name;
            std::vector<std::string> shown;
            for (size_t i = alertsBefore; i < h.platform().alerts().size(); ++i)
                shown.push_back(h.platform().alerts()[i].title + "|" + h.platform().alerts()[i].message);
            EXPECT_EQ(shown, c.alert.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.alert}) << name;
            // The flow is free again: the next touch opens the library.
            shop ? pickShop() : attach();
            h.advance(100);
            EXPECT_EQ(h.platform().photoPicks().size(), picksBefore + 2) << name;
            h.platform().cancelPhotoPick();
            h.advance(0);
        }
    }
    EXPECT_EQ(uploads(), 0u);
    EXPECT_TRUE(uploaded.empty());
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
    enum class Step { BeforeTheLibrary, InTheLibrary, BeforeThePreview, BeforeTheUpload, DuringTheUpload };
    struct Case { Step step; const char* name; };
    for (bool shop : {true, false}) {
        for (auto [step, name] : {Case{Step::BeforeTheLibrary, "before the library opens"},
                                  {Step::InTheLibrary, "while the library is open"},
                                  {Step::BeforeThePreview, "between the choice and the preview"},
                                  {Step::BeforeTheUpload, "between the preview and the upload"},
                                  {Step::DuringTheUpload, "during the upload"}}) {
            const std::string flowName = std::string(name) + (shop ? ", shop picture" : ", ID card");
            newVisit();
            slot->clear();
            const size_t picksBefore = h.platform().photoPicks().size();
            const size_t uploadsBefore = uploads();
            const size_t alertsBefore = h.platform().alerts().size();
            h.platform().reply("uploadpict", ScriptedReply::json(kRefusal, 300));
            auto leave = [&, step = step](Step at) {
                if (at == step) screen->removeSelf();
            };

            shop ? pickShop() : attach();
            leave(Step::BeforeTheLibrary);
            h.advance(100);
            if (h.platform().photoPicks().size() == picksBefore) {
                EXPECT_EQ(step, Step::BeforeTheLibrary) << flowName;
                continue;
            }
            leave(Step::InTheLibrary);
            h.platform().choosePhoto(photo);
            h.advance(shop ? 300 : 500);
            leave(Step::BeforeThePreview);
            h.advance(shop ? 500 : 0);
            leave(Step::BeforeTheUpload);
            h.advance(shop ? 700 : 500);
            leave(Step::DuringTheUpload);
            h.advance(3000);

            EXPECT_EQ(uploads(), uploadsBefore + (step == Step::DuringTheUpload)) << flowName;
            EXPECT_TRUE(uploaded.empty()) << flowName;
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
    newVisit("../77");
    attach();
    h.advance(3000);
    EXPECT_TRUE(h.platform().photoPicks().empty()) << "the library does not open for a name it could not use";
    EXPECT_EQ(uploads(), 0u);
    EXPECT_TRUE(h.platform().logged("no usable local name"));
    pickShop();
    h.advance(100);
    EXPECT_EQ(h.platform().photoPicks().size(), 1u) << "the shop picture's own name is fine";
}

// The two flows side by side: every order of their steps (the choice, a moment in the wait
// before the upload, the upload going out, its reply) that the fixed waits allow, on the virtual
// clock. Whatever the order, the shop picture's upload and preview carry the shop's photo, the ID
// card's upload carries the card, and each service name goes to its own field.
TEST_F(Pictures, TheTwoFlowsNeverTakeEachOthersPictureInAnyOrderOfTheirSteps) {
    enum Step { Choice, Wait, Upload, Reply };
    struct Event { PictureKind kind; Step step; };
    const std::string card = fileBytes(fake::checkoutFolder() / "assets/avatar-sample.jpg");
    const auto photoOf = [&](PictureKind kind) { return kind == PictureKind::ShopPicture ? photo : card; };
    const auto nameOf = [](PictureKind kind) { return kind == PictureKind::ShopPicture ? "shop-77.png" : "idcard-77.png"; };
    const auto waitOf = [](PictureKind kind) { return kind == PictureKind::ShopPicture ? 1500.0 : 1000.0; };
    const auto index = [](PictureKind kind) { return kind == PictureKind::ShopPicture ? 0 : 1; };

    // Every merge of the two flows' four steps: 8 choose 4.
    std::vector<std::vector<Event>> orders;
    for (unsigned mask = 0; mask < 256; ++mask) {
        if (__builtin_popcount(mask) != 4) continue;
        std::vector<Event> order;
        int next[2] = {0, 0};
        for (int i = 0; i < 8; ++i) {
            const PictureKind kind = (mask >> i) & 1 ? PictureKind::IdCard : PictureKind::ShopPicture;
            order.push_back({kind, static_cast<Step>(next[index(kind)]++)});
        }
        orders.push_back(order);
    }
    ASSERT_EQ(orders.size(), 70u);

    size_t played = 0;
    for (const auto& order : orders) {
        // When each step happens, from the order: the first choice 150 ms in (the touch 100 ms
        // before it), the second `gap` after the step before it, the upload at its fixed wait
        // after the choice, the other steps 50 ms after the step before them. The first gap that
        // keeps the order is taken; an order that no gap allows (the shop picture's whole wait
        // inside the ID card's shorter one) is skipped.
        std::string name;
        double at[2][4] = {};
        bool possible = false;
        for (double gap = 150; gap <= 1600 && !possible; gap += 50) {
            name.clear();
            double t = 0;
            bool first = true;
            possible = true;
            for (const Event& e : order) {
                name += std::string(e.kind == PictureKind::ShopPicture ? "S" : "I") + "cwur"[e.step];
                double& when = at[index(e.kind)][e.step];
                const double choice = at[index(e.kind)][Choice];
                switch (e.step) {
                    case Choice: when = t + (first ? 150 : gap); first = false; break;
                    case Wait: when = std::max(t, choice) + 50; break;
                    case Upload: when = choice + waitOf(e.kind); break;
                    case Reply: when = t + 50; break;
                }
                if (when <= t || (e.step == Wait && when >= choice + waitOf(e.kind))) possible = false;
                t = when;
            }
        }
        if (!possible) continue;
        ++played;

        newVisit();
        uploaded.clear();
        uploadedKinds.clear();
        const size_t alertsBefore = h.platform().alerts().size();
        const size_t requestsBefore = uploads();
        // The replies, in the order of the uploads they answer.
        std::vector<PictureKind> byUpload{PictureKind::ShopPicture, PictureKind::IdCard};
        if (at[1][Upload] < at[0][Upload]) std::swap(byUpload[0], byUpload[1]);
        for (PictureKind kind : byUpload)
            h.platform().reply("uploadpict", ScriptedReply::json(stored(nameOf(kind)),
                                                                 at[index(kind)][Reply] - at[index(kind)][Upload]));

        const double start = h.platform().now();
        const auto advanceTo = [&](double when) { h.advance(start + when - h.platform().now()); };
        const auto check = [&](const std::string& where) {
            const auto requests = h.platform().requestsTo("uploadpict");
            for (size_t i = requestsBefore; i < requests.size(); ++i) {
                const bool shopPicture = requests[i].header("Module") == "01";
                ASSERT_TRUE(requests[i].upload) << where;
                EXPECT_TRUE(requests[i].upload->bytes ==
                            photoOf(shopPicture ? PictureKind::ShopPicture : PictureKind::IdCard))
                    << where << ": the " << (shopPicture ? "shop picture" : "ID card") << " went up with the other photo";
            }
            if (preview()) {
                EXPECT_TRUE(fileBytes(previewPicture().file()) == photo) << where << ": the circle";
            }
            // Up while either upload is on its way, and only then.
            const size_t waiting = requests.size() - requestsBefore - uploaded.size();
            EXPECT_EQ(h.platform().activityIndicatorShown(), waiting > 0) << where << ": " << waiting << " on their way";
        };
        for (const Event& e : order) {
            const double when = at[index(e.kind)][e.step];
            const std::string where = name + " at " + std::string(e.kind == PictureKind::ShopPicture ? "S" : "I") +
                                      "cwur"[e.step];
            if (e.step == Choice) {
                advanceTo(when - 100);
                pictures->start(e.kind);
                advanceTo(when);
                ASSERT_TRUE(h.platform().photoPickOpen()) << where;
                EXPECT_EQ(h.platform().photoPicks().back().fileName, orvani::ShopPictures::scratchName(e.kind)) << where;
                h.platform().choosePhoto(photoOf(e.kind));
            } else {
                advanceTo(when);
            }
            h.advance(0);
            check(where);
            if (e.step == Upload) {
                EXPECT_EQ(h.platform().lastRequestTo("uploadpict")->header("Module"),
                          e.kind == PictureKind::ShopPicture ? "01" : "03")
                    << where;
            }
        }
        h.advance(100);
        check(name + " at the end");
        EXPECT_EQ(uploads(), requestsBefore + 2) << name;
        ASSERT_EQ(uploaded.size(), 2u) << name;
        for (size_t i = 0; i < 2; ++i) EXPECT_EQ(uploaded[i], nameOf(uploadedKinds[i])) << name;
        EXPECT_EQ(h.platform().alerts().size(), alertsBefore) << name;
        EXPECT_FALSE(h.platform().activityIndicatorShown()) << name;
        EXPECT_EQ(previewPicture().file(), cached("shop-77.png")) << name;
    }
    EXPECT_EQ(played, 57u) << "all but the 13 orders with the shop picture's wait inside the ID card's";
}

// A second choice in one flow, at each point of the first's way: the second picture is the one
// that counts. The first's upload does not go out when it had not yet; when it had, its reply
// (here the quicker one) changes nothing. A second library left without a choice leaves the
// first picture to go on. The other flow's touch does nothing while the library is open.
TEST_F(Pictures, ASecondChoiceInTheSameFlowReplacesTheFirst) {
    enum class Point { BeforeThePreview, BeforeTheUpload, DuringTheUpload };
    struct Case { Point point; const char* name; double afterChoice; };
    for (PictureKind kind : {PictureKind::ShopPicture, PictureKind::IdCard}) {
        const bool shop = kind == PictureKind::ShopPicture;
        const double wait = shop ? 1500 : 1000;
        for (const auto& c : {Case{Point::BeforeThePreview, "before the preview", 200},
                              Case{Point::BeforeTheUpload, "between the preview and the upload", 800},
                              Case{Point::DuringTheUpload, "during the upload", wait + 100}}) {
            for (bool cancelled : {false, true}) {
                const std::string name = std::string(c.name) + (shop ? ", shop picture" : ", ID card") +
                                         (cancelled ? ", second library cancelled" : "");
                newVisit();
                uploaded.clear();
                const size_t before = uploads();
                const bool firstSent = c.point == Point::DuringTheUpload || cancelled;
                // The first upload's reply is slow when a second one follows it, so that the
                // second's comes first; the first's then arrives late.
                if (firstSent) h.platform().reply("uploadpict", ScriptedReply::json(stored("first.png"), cancelled ? 10 : 3000));
                if (!cancelled) h.platform().reply("uploadpict", ScriptedReply::json(stored("second.png"), 10));
                pictures->start(kind);
                h.advance(100);
                h.platform().choosePhoto(photo);
                h.advance(c.afterChoice - 100);
                pictures->start(kind);
                pictures->start(shop ? PictureKind::IdCard : PictureKind::ShopPicture);
                h.advance(100);
                ASSERT_TRUE(h.platform().photoPickOpen()) << name;
                EXPECT_EQ(h.platform().photoPicks().back().fileName, orvani::ShopPictures::scratchName(kind))
                    << name << ": the other flow's touch opened nothing";
                if (cancelled)
                    h.platform().cancelPhotoPick();
                else
                    h.platform().choosePhoto(otherPhoto);
                if (shop && !cancelled) {
                    h.advance(1);
                    EXPECT_FALSE(preview()) << name << ": the first picture leaves the circle at once";
                    h.advance(499);
                    ASSERT_TRUE(preview()) << name;
                    EXPECT_TRUE(fileBytes(previewPicture().file()) == otherPhoto) << name;
                }
                h.advance(5000);
                const auto requests = h.platform().requestsTo("uploadpict");
                std::vector<std::string> sent;
                for (size_t i = before; i < requests.size(); ++i)
                    sent.push_back(requests[i].upload->bytes == photo ? "first" : "second");
                const std::vector<std::string> expected = cancelled   ? std::vector<std::string>{"first"}
                                                          : firstSent ? std::vector<std::string>{"first", "second"}
                                                                      : std::vector<std::string>{"second"};
                EXPECT_EQ(sent, expected) << name;
                EXPECT_EQ(uploaded, std::vector<std::string>{cancelled ? "first.png" : "second.png"}) << name;
                if (shop) {
                    EXPECT_TRUE(fileBytes(previewPicture().file()) == (cancelled ? photo : otherPhoto)) << name;
                }
                EXPECT_FALSE(h.platform().activityIndicatorShown()) << name;
                h.advance(5000);
            }
        }
    }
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

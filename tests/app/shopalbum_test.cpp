#include "app/app.h"
#include "app/class/ui.h"
#include "editshop_fixture.h"
#include "signed_in.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using engine::Json;
using fake::ScriptedReply;
using testkit::AppHarness;
using testkit::SceneChange;

namespace {

std::string assetBytes(const char* name) { return fake::fileBytes(fake::checkoutFolder() / name); }

// Read once before the tests start. A tall, a wide and a square picture let the grid test check
// which side is fitted to the cell.
const std::string kTall = assetBytes("assets/inviteHome.png");  // 320 × 400
const std::string kWide = assetBytes("assets/bg_tabbar2.png");  // 104 × 40
const std::string kSquare = assetBytes("assets/logo.png");      // 200 × 200

// File name and address are both built from the id. serve() and cellOf() build the same strings,
// so a change here must be made there too.
Json entry(const std::string& id) {
    return {{"albumId", id}, {"albumPict", "photo" + id + ".png"},
            {"albumPictUrl", "https://pictures.example/photo" + id + ".png"}};
}

// A successful list reply with the entries in the order of the ids, which decides their order in
// the grid.
Json albumOf(const std::vector<std::string>& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(entry(id));
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", list}};
}

// A shop without photos is answered with a code other than "0000"; the screen shows its message
// instead of a grid.
const Json kEmpty = {{"returnCode", "0010"}, {"returnMessage", "ไม่พบรูปภาพของร้านค้านี้"}};

// Two names are returned and the tests expect the second one to be added to the album; code that
// took the first would send first.jpg.
Json stored(const std::string& imagename) {
    return {{"returnCode", "0000"}, {"returnInfo", {{{"imagename", "first.jpg"}}, {{"imagename", imagename}}}}};
}

// A refusal whose message the tests look for in the alert.
Json refused(const char* message) { return {{"returnCode", "2301"}, {"returnMessage", message}}; }

// What the editor hands over: its unsaved form, numbers and texts as the form holds them.
Json snapshot() {
    // Types are mixed as well: the latitude is a number and the longitude a text, the province id
    // a number and the district id a text. A way back that converted them would not compare equal.
    return {{"shopId", "101"},       {"scrollPosY", 412.5},       {"shopName", "ร้านทดสอบ"},
            {"cateId", ""},          {"cateName", ""},            {"shopDesc", "ยังไม่ได้บันทึก"},
            {"shopAddress", "12/3"}, {"provinceName", ""},        {"subProvinceName", ""},
            {"districtName", ""},    {"shopZipcode", "10110"},    {"shopOwnerName", ""},
            {"shopOwnerIdCard", ""}, {"shopTel", ""},             {"shopEmail", ""},
            {"shopFacebook", ""},    {"shopLine", ""},            {"shopProvinceId", 0},
            {"shopSubprovinceId", ""}, {"shopDistrictId", ""},    {"shopDiscount", "15"},
            {"shopDiscountText", ""}, {"shopLatitude", 13.75},    {"shopLongitude", "100.5000"},
            {"shopPict", "avatar_default.png"}, {"shopRoute", ""}, {"shopOpentime", ""},
            {"shopIdCardPictValue", ""}, {"shopIdCardPict", ""},  {"shopStatus", 1},
            {"username", "0871234567"}};
}

// What the editor should get back: the parameters the album was opened with, plus a title, the
// page it comes from and the shop's id repeated under a second spelling of the key. Taken by
// value, so the caller's copy stays unchanged.
Json returned(Json params) {
    params["title"] = "รายละเอียดร้านค้าใหม่";
    params["page"] = "shopalbum";
    params["shopid"] = params["shopId"];
    return params;
}

// The album as the editor opens it, on a phone of the given width.
class Album : public ::testing::Test {
protected:
    // h refers to the phone the fixture starts with. onPhone() replaces that phone, so tests that
    // call it must go through phone from then on.
    std::unique_ptr<AppHarness> phone = std::make_unique<AppHarness>(signin::rememberedAgent());
    AppHarness& h = *phone;

    void onPhone(int pixelWidth) {
        testkit::HarnessOptions options = signin::rememberedAgent();
        options.pixelWidth = pixelWidth;
        // A 16:9 screen in whole pixels, for example 1080 by 1920; fractions are cut off.
        options.pixelHeight = pixelWidth * 16 / 9;
        phone = std::make_unique<AppHarness>(options);
        // The new phone has not been launched, so the next home() must sign in again.
        reached_ = false;
    }

    // Signed in and on the home screen, past the launch that empties the caches folder.
    void home() {
        // Done once per phone: a second launch would empty the cache that a test has just filled.
        if (!reached_) signin::reachHome(*phone);
        reached_ = true;
    }

    void open(const Json& reply, Json params = snapshot()) {
        // Hides the member of the same name, so this helper also works after onPhone().
        AppHarness& h = *phone;
        home();
        // Scripted before the move, because the screen sends its request as it opens.
        h.platform().reply("getalbumlist", ScriptedReply::json(reply));
        orvani::goTo(h.app(), "view.shopalbum", orvani::Move::OpenFromBelow, std::move(params));
        // Covers the move and an immediate list reply. Delays of downloads started by the screen
        // run during this time too.
        h.advance(450);
    }

    // Gives the path whether or not the file exists; an empty name gives the folder itself.
    std::filesystem::path cached(const std::string& name) {
        return phone->platform().pathFor(name, engine::Folder::Caches);
    }
    void putInCache(const std::string& name, const std::string& bytes) {
        // Sign-in comes first, otherwise the launch would delete the file written here.
        home();
        std::ofstream(cached(name), std::ios::binary) << bytes;
    }
    void serve(const std::string& id, const std::string& bytes, double delayMs = 0) {
        phone->platform().serveDownload("https://pictures.example/photo" + id + ".png", bytes, delayMs);
    }

    // The centre of the photo's thumbnail in the scroll view's coordinates (the view starts
    // under the bar, 84 points down with a 20-point status bar).
    engine::Point cellOf(const std::string& id) {
        auto shown = phone->shownImages("photo" + id + ".png");
        // With no image or several, the position would be meaningless. The failure names the
        // count, and the point returned matches no cell, so the test goes on without reading a
        // missing image.
        if (shown.size() != 1) {
            ADD_FAILURE() << "photo " << id << " is shown " << shown.size() << " times";
            return {-1, -1};
        }
        const engine::Bounds b = shown[0]->contentBounds();
        // Only y is shifted: a centre at 146 on the screen is 62 in the view.
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2 - 84};
    }

    void expectCell(const std::string& id, double x, double y) {
        const engine::Point at = cellOf(id);
        EXPECT_NEAR(at.x, x, 0.01) << "photo " << id;
        EXPECT_NEAR(at.y, y, 0.01) << "photo " << id;
    }

    size_t sent(std::string_view operation) { return phone->platform().requestsTo(operation).size(); }
    // Needs at least one earlier request of this name with a JSON body.
    Json lastSent(std::string_view operation) { return *phone->platform().lastRequestTo(operation)->json; }

    // The add button is 30 points from the right edge of the bar, and the way back is 30 from the
    // left.
    void tapAdd() { phone->tapAt(phone->app().myapp.width - 30, 40); }
    void tapBack() { phone->tapAt(30, 40); }
    void tapDelete(size_t index) {
        auto icons = phone->shownImages("deleteIcon.png");
        // Icons are counted in the order they are shown, so index 1 is the second cell. A failed
        // assertion leaves this helper only, not the test that called it.
        ASSERT_GT(icons.size(), index);
        phone->tap(*icons[index]);
    }
    // The cells that show their placeholder: a photo not (yet) on the phone.
    size_t placeholders() {
        size_t n = 0;
        for (const auto& icon : phone->shownImages("deleteIcon.png")) {
            bool photo = false;
            // A cell's group holds its delete icon and, once the photo is there, a second image.
            // The icon itself is skipped by comparing pointers, so a cell without another image
            // counts as a placeholder.
            for (const auto& sibling : icon->parent()->children())
                photo = photo || (sibling->kind() == engine::Kind::Image && sibling != icon);
            if (!photo) ++n;
        }
        return n;
    }

    // Whether the current phone has been launched and signed in.
    bool reached_ = false;
};

TEST_F(Album, TheGridFollowsTheScreenWidth) {
    struct Case {
        int pixelWidth;
        double cell, first;
        const char* mask;
        int columns;
    };
    // The widths sit on both sides of the limits: 719 and 720, 1080 and 1081. The first centre is
    // half a cell plus 3, as 106 / 2 + 3 = 56.
    for (const Case c : {Case{640, 106, 56, "mask104.png", 3}, {719, 106, 56, "mask104.png", 3},
                         {720, 118, 62, "mask116.png", 2}, {1080, 118, 62, "mask116.png", 2},
                         {1081, 122, 64, "mask120.png", 2}, {1440, 122, 64, "mask120.png", 2}}) {
        SCOPED_TRACE(c.pixelWidth);
        onPhone(c.pixelWidth);
        // With all four photos cached, none is moved behind another and the grid keeps the order
        // of the list.
        putInCache("photo1.png", kTall);
        putInCache("photo2.png", kWide);
        putInCache("photo3.png", kSquare);
        putInCache("photo4.png", kTall);
        open(albumOf({"1", "2", "3", "4"}));
        for (int i = 0; i < 4; ++i) {
            // At 640 pixels the fourth photo, i = 3, is in column 0 of row 1, so its centre is at
            // x = 56 and y = 106 + 56 = 162. With two columns it would be in column 1 instead.
            const engine::Point at = cellOf(std::to_string(i + 1));
            EXPECT_NEAR(at.x, (i % c.columns) * c.cell + c.first, 0.01) << i;
            EXPECT_NEAR(at.y, (i / c.columns) * c.cell + c.first, 0.01) << i;
        }
        // The shorter side takes the cell; the mask of the class cuts it.
        const auto tall = phone->shownImages("photo1.png").at(0);
        const auto wide = phone->shownImages("photo2.png").at(0);
        EXPECT_EQ(tall->width, c.cell);
        EXPECT_DOUBLE_EQ(tall->height, c.cell * 400 / 320);
        EXPECT_EQ(wide->height, c.cell);
        EXPECT_DOUBLE_EQ(wide->width, c.cell * 104 / 40);
        ASSERT_TRUE(tall->mask);
        EXPECT_EQ(tall->mask->filename(), c.mask);
        EXPECT_EQ(phone->platform().downloads().size(), 0u) << "every photo was in the cache";
    }
}

TEST_F(Album, TheBarHasTheTitleTheWayBackAndTheAdd) {
    open(kEmpty);
    auto title = h.shownText("อัลบัมภาพร้านค้า");
    EXPECT_EQ(title->style().size, 22);
    EXPECT_EQ(h.shownImages("arrow_left.png").size(), 1u);
    EXPECT_EQ(h.shownImages("addIcon.png").size(), 1u);
    // The shop id is taken from the editor's parameters, the other two values from the signed-in
    // session.
    EXPECT_EQ(lastSent("getalbumlist"), (Json{{"memid", h.app().myapp.memberid}, {"token", h.app().myapp.token},
                                              {"shopid", "101"}}));
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Album, NoPhotosShowsTheFaintMessageAndAddingStillWorks) {
    open(kEmpty);
    auto message = h.shownText("ไม่พบรูปภาพของร้านค้านี้");
    EXPECT_EQ(message->color, engine::Color::black(0.3));
    EXPECT_EQ(message->style().size, 16);
    const engine::Bounds b = message->contentBounds();
    EXPECT_NEAR((b.xMin + b.xMax) / 2, h.app().myapp.centerX, 0.5);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, h.app().myapp.centerY, 0.5);
    EXPECT_TRUE(h.shownImages("deleteIcon.png").empty());
    tapAdd();
    // The library opens a short while after the tap, not at once.
    h.advance(100);
    EXPECT_TRUE(h.platform().photoPickOpen());
}

TEST_F(Album, CachedPhotosComeFirstAndDownloadedOnesFollowBehindTheirPlaceholders) {
    putInCache("photo2.png", kSquare);
    putInCache("photo4.png", kSquare);
    // Photo 3 arrives before photo 1 although it comes later in the list, so the order of arrival
    // can be told from the order of the grid.
    serve("1", kTall, 1000);
    serve("3", kWide, 600);
    open(albumOf({"1", "2", "3", "4"}));
    // The cached photos 2 and 4 take the first two cells, at 62 and 62 + 118 = 180; the
    // placeholders of 1 and 3 take the row below.
    expectCell("2", 62, 62);
    expectCell("4", 62 + 118, 62);
    EXPECT_EQ(placeholders(), 2u) << "the two photos on their way";
    ASSERT_EQ(h.platform().downloads().size(), 2u);
    EXPECT_EQ(h.platform().downloads()[0].fileName, "photo1.png");
    EXPECT_EQ(h.platform().downloads()[1].fileName, "photo3.png");

    // About 700 ms after opening: photo 3, due after 600 ms, is there and still fading in, while
    // photo 1 needs 1000 ms.
    h.advance(250);
    EXPECT_EQ(placeholders(), 1u);
    // Photo 3 takes the fourth cell, its own placeholder's place, not the first free one.
    expectCell("3", 62 + 118, 62 + 118);
    // Downloaded photos fade in; cached ones are there at once.
    EXPECT_LT(h.shownImages("photo3.png")[0]->alpha, 1);
    EXPECT_EQ(h.shownImages("photo2.png")[0]->alpha, 1);
    h.advance(1000);
    expectCell("1", 62, 62 + 118);
    EXPECT_EQ(h.shownImages("photo3.png")[0]->alpha, 1);
    EXPECT_EQ(placeholders(), 0u);

    // The next visit shows every photo from the cache.
    tapBack();
    h.advance(450);
    // The downloads have stayed in the caches folder, so the count remains 2 and, with nothing
    // left to wait for, photo 1 moves to the first cell.
    open(albumOf({"1", "2", "3", "4"}));
    EXPECT_EQ(h.platform().downloads().size(), 2u);
    EXPECT_EQ(placeholders(), 0u);
    expectCell("1", 62, 62);
}

TEST_F(Album, APhotoThatCannotBeDownloadedKeepsItsPlaceholderAndStaysDeletable) {
    h.platform().failDownload("https://pictures.example/photo1.png");
    serve("2", kSquare);
    open(albumOf({"1", "2"}));
    h.advance(500);
    EXPECT_TRUE(h.shownImages("photo1.png").empty());
    // The grid goes on after the placeholder.
    expectCell("2", 62 + 118, 62);
    EXPECT_EQ(placeholders(), 1u);
    EXPECT_TRUE(h.platform().logged("Network error - download failed"));
    EXPECT_TRUE(h.platform().alerts().size() == 0u) << "nothing is shown to the agent";
    // The first icon belongs to the placeholder, and deleting it asks the same question as for a
    // shown photo.
    tapDelete(0);
    ASSERT_TRUE(h.platform().lastAlert());
    EXPECT_EQ(h.platform().lastAlert()->message, "ยืนยันลบรูปภาพนี้ใช่หรือไม่");
}

TEST_F(Album, DeletingAsksFirstAndCancelSendsNothing) {
    putInCache("photo7.png", kSquare);
    putInCache("photo8.png", kSquare);
    open(albumOf({"7", "8"}));
    tapDelete(1);
    const auto question = h.platform().lastAlert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title, h.app().dict("warning"));
    EXPECT_EQ(question->buttons, (std::vector<std::string>{"ยกเลิก", "ลบ"}));
    h.answerAlert("ยกเลิก");
    h.advance(1000);
    // A full second has passed, so a delayed request would have been seen.
    EXPECT_EQ(sent("delalbum"), 0u);
    EXPECT_TRUE(std::filesystem::exists(cached("photo8.png")));

    // Both replies must be ready before the tap: the list request follows on its own once the
    // delete has succeeded.
    h.platform().reply("delalbum", ScriptedReply::json(editshop::done()));
    h.platform().reply("getalbumlist", ScriptedReply::json(albumOf({"7"})));
    tapDelete(1);
    h.answerAlert("ลบ");
    h.advance(20);
    // The entry's albumId is sent under the name portfolioid.
    EXPECT_EQ(lastSent("delalbum"), (Json{{"memid", h.app().myapp.memberid}, {"token", h.app().myapp.token},
                                          {"shopid", "101"}, {"portfolioid", "8"}}));
    EXPECT_FALSE(std::filesystem::exists(cached("photo8.png"))) << "the deleted photo's copy goes";
    // One request from the opening and one from the reload.
    EXPECT_EQ(sent("getalbumlist"), 2u) << "the album is drawn again";
    EXPECT_TRUE(h.shows("ลบรูปภาพเรียบร้อยแล้ว"));
    EXPECT_EQ(h.shownImages("photo7.png").size(), 1u);
    EXPECT_TRUE(h.shownImages("photo8.png").empty());
    EXPECT_EQ(h.scene(), "view.shopalbum");
}

TEST_F(Album, ARefusedDeleteTellsTheAgentAndKeepsTheGrid) {
    putInCache("photo7.png", kSquare);
    open(albumOf({"7"}));
    h.platform().reply("delalbum", ScriptedReply::json(refused("ไม่พบรูปภาพนี้")));
    tapDelete(0);
    h.answerAlert("ลบ");
    h.advance(20);
    const auto alert = h.platform().lastAlert();
    EXPECT_EQ(alert->title, "แจ้งเตือน");
    EXPECT_EQ(alert->message, "ไม่พบรูปภาพนี้");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"OK"});
    // After a refusal the list is not requested again; the cached file and the photo on screen
    // stay as they were.
    EXPECT_EQ(sent("getalbumlist"), 1u);
    EXPECT_TRUE(std::filesystem::exists(cached("photo7.png")));
    EXPECT_EQ(h.shownImages("photo7.png").size(), 1u);
}

TEST_F(Album, AddingUploadsTheChosenPhotoThenAddsItAndDrawsTheAlbumAgain) {
    open(kEmpty);
    // A file left under the pick's name could be mistaken for a new choice, so it has to go on the
    // tap itself.
    putInCache("select-photo.jpg", "left over");
    tapAdd();
    EXPECT_FALSE(std::filesystem::exists(cached("select-photo.jpg"))) << "the leftover goes before the library opens";
    // Between 60 and 100 ms after the tap the library opens.
    h.advance(60);
    EXPECT_FALSE(h.platform().photoPickOpen());
    h.advance(40);
    ASSERT_TRUE(h.platform().photoPickOpen());
    EXPECT_EQ(h.platform().photoPicks().back().fileName, "select-photo.jpg");
    EXPECT_EQ(h.platform().photoPicks().back().folder, engine::Folder::Caches);

    // The whole chain is scripted in advance: upload, then add, then the new list with its photo.
    // Each step starts from the answer to the one before.
    h.platform().reply("uploadpict", ScriptedReply::json(stored("p9.jpg"), 200));
    h.platform().reply("addalbum", ScriptedReply::json(editshop::done()));
    h.platform().reply("getalbumlist", ScriptedReply::json(albumOf({"9"})));
    serve("9", kTall);
    h.platform().choosePhoto(kTall);
    // The upload starts exactly 1000 ms after the choice: nothing at 999, one request at 1000.
    h.advance(999);
    EXPECT_EQ(sent("uploadpict"), 0u);
    h.advance(1);
    ASSERT_EQ(sent("uploadpict"), 1u);
    const auto upload = *h.platform().lastRequestTo("uploadpict");
    EXPECT_EQ(upload.header("Module"), "02");
    EXPECT_EQ(upload.header("Shopid"), "101");
    ASSERT_TRUE(upload.upload);
    EXPECT_EQ(upload.upload->bytes, kTall);
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(h.shows("Uploading"));
    // The folder was emptied at launch, the leftover is gone and photo 9 has not been requested
    // yet. A second file would mean that the choice was copied instead of renamed.
    std::vector<std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(cached("")))
        files.push_back(file.path().filename().string());
    ASSERT_EQ(files.size(), 1u) << "the chosen photo under the upload name only";
    EXPECT_TRUE(std::regex_match(files[0], std::regex("avatar_port[0-9]{14}\\.png"))) << files[0];

    // The upload's answer was delayed by 200 ms. It ends the progress display and leads straight
    // to the add request, with the second name from the reply.
    h.advance(200);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_FALSE(h.shows("Uploading 100%"));
    EXPECT_EQ(lastSent("addalbum"), (Json{{"memid", h.app().myapp.memberid}, {"token", h.app().myapp.token},
                                          {"shopid", "101"}, {"imagename", "p9.jpg"}}));
    h.advance(20);
    EXPECT_EQ(sent("getalbumlist"), 2u);
    EXPECT_FALSE(h.shows("ไม่พบรูปภาพของร้านค้านี้"));
    // Time for photo 9 to be downloaded after the new list.
    h.advance(20);
    EXPECT_EQ(h.shownImages("photo9.png").size(), 1u);
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(Album, AFailedUploadIsTheClientsAlertAloneAndTheNextTryReplacesItsFile) {
    open(kEmpty);
    h.platform().reply("uploadpict", ScriptedReply::json(refused("ไฟล์ใหญ่เกินไป")));
    tapAdd();
    h.advance(100);
    h.platform().choosePhoto(kTall);
    // The 1000 ms wait plus 20 ms for the refusal to arrive.
    h.advance(1020);
    ASSERT_EQ(h.platform().alerts().size(), 1u);
    EXPECT_EQ(h.platform().lastAlert()->message, "ไฟล์ใหญ่เกินไป");
    h.answerAlert(h.platform().lastAlert()->buttons.at(0));
    EXPECT_EQ(sent("addalbum"), 0u);
    EXPECT_FALSE(h.platform().activityIndicatorShown());

    // Kept to compare with the second try: within one visit the upload name stays the same, so the
    // old file must give way to the new choice.
    const std::string name = h.platform().lastRequestTo("uploadpict")->upload->fileName;
    // The second try fails without a server reply, unlike the refusal before, and again gives one
    // alert and no add request.
    h.platform().reply("uploadpict", ScriptedReply::failure());
    tapAdd();
    h.advance(100);
    h.platform().choosePhoto(kWide);
    h.advance(1020);
    ASSERT_EQ(sent("uploadpict"), 2u);
    EXPECT_EQ(h.platform().lastRequestTo("uploadpict")->upload->bytes, kWide) << "the second choice, not the first";
    EXPECT_EQ(h.platform().alerts().size(), 2u) << "the client's alert only";
    EXPECT_EQ(sent("addalbum"), 0u);
    EXPECT_EQ(name, h.platform().lastRequestTo("uploadpict")->upload->fileName);
}

TEST_F(Album, LeavingThePickerWithoutAChoiceChangesNothing) {
    open(kEmpty);
    tapAdd();
    h.advance(100);
    h.platform().cancelPhotoPick();
    // Three times the wait before an upload, so one started by mistake would have been sent.
    h.advance(3000);
    EXPECT_EQ(sent("uploadpict"), 0u);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_EQ(h.scene(), "view.shopalbum");
}

TEST_F(Album, ARefusedAddTellsTheAgentAndDoesNotReload) {
    open(kEmpty);
    h.platform().reply("uploadpict", ScriptedReply::json(stored("p9.jpg")));
    h.platform().reply("addalbum", ScriptedReply::json(refused("อัลบัมเต็มแล้ว")));
    tapAdd();
    h.advance(100);
    h.platform().choosePhoto(kTall);
    h.advance(1050);
    const auto alert = h.platform().lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "แจ้งเตือน");
    EXPECT_EQ(alert->message, "อัลบัมเต็มแล้ว");
    EXPECT_EQ(alert->buttons, std::vector<std::string>{"ตกลง"});
    EXPECT_EQ(sent("getalbumlist"), 1u);

    h.answerAlert("ตกลง");
    tapAdd();
    h.advance(100);
    EXPECT_TRUE(h.platform().photoPickOpen()) << "the add control takes a tap again";
}

TEST_F(Album, RepliesAfterLeavingChangeNothingOnScreen) {
    putInCache("photo7.png", kSquare);
    open(albumOf({"7"}));
    h.platform().replyAlways("shopdetail", ScriptedReply::json(editshop::detail(editshop::completeShop())));
    // A delete confirmed just before the way back; its answer comes later.
    h.platform().reply("delalbum", ScriptedReply::json(editshop::done(), 2500));
    tapDelete(0);
    h.answerAlert("ลบ");
    // An upload on its way as well.
    h.platform().reply("uploadpict", ScriptedReply::json(stored("p9.jpg"), 1500));
    h.platform().reply("addalbum", ScriptedReply::json(refused("อัลบัมเต็มแล้ว")));
    tapAdd();
    h.advance(100);
    h.platform().choosePhoto(kTall);
    h.advance(1000);
    ASSERT_EQ(sent("uploadpict"), 1u);
    // Leaves by a direct move with the parameters that the way back would pass.
    orvani::goTo(h.app(), "view.editshop", orvani::Move::CloseToBelow, returned(snapshot()));
    // Long enough for the move, both late answers and the refused add that follows the upload.
    h.advance(2000);
    EXPECT_EQ(h.scene(), "view.editshop");
    EXPECT_EQ(h.lastSceneChange()->scene, "view.editshop");
    EXPECT_EQ(sent("getalbumlist"), 1u) << "no reload after leaving";
    EXPECT_FALSE(h.shows("ลบรูปภาพเรียบร้อยแล้ว"));
    EXPECT_FALSE(std::filesystem::exists(cached("photo7.png"))) << "a deleted photo's copy goes all the same";
    EXPECT_EQ(sent("addalbum"), 1u) << "the uploaded photo still joins the album";
    EXPECT_EQ(h.platform().openAlerts().size(), 0u) << "no refusal shown over the editor";
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Album, AFaultyListShowsNothingAndAddingStillWorks) {
    // An error code, a text where the list should be, and a list whose entries are no objects.
    // None of them gives a cell, a message or an alert.
    for (const Json& reply : {Json{{"returnCode", "9999"}, {"returnMessage", "ระบบขัดข้อง"}},
                              Json{{"returnCode", "0000"}, {"returnInfo", "no list"}},
                              Json{{"returnCode", "0000"}, {"returnInfo", {1, "x", nullptr}}}}) {
        SCOPED_TRACE(reply.dump());
        // A new phone for each reply, so an open library or a screen from the round before cannot
        // affect the next.
        onPhone(1080);
        open(reply);
        EXPECT_TRUE(phone->shownImages("deleteIcon.png").empty());
        EXPECT_FALSE(phone->shows("ระบบขัดข้อง"));
        EXPECT_TRUE(phone->platform().alerts().empty());
        tapAdd();
        phone->advance(100);
        EXPECT_TRUE(phone->platform().photoPickOpen());
    }
}

TEST_F(Album, AnEntryWhoseNameWouldLeaveTheCacheIsNeverDownloadedNorRemoved) {
    Json list = albumOf({"1"});
    list["returnInfo"][0]["albumPict"] = "../data.sqlite";
    open(list);
    EXPECT_TRUE(h.platform().downloads().empty());
    EXPECT_EQ(placeholders(), 1u);

    // Deleted by the service, the entry takes no file of the phone with it.
    std::ofstream(cached("../data.sqlite")) << "kept";
    h.platform().reply("delalbum", ScriptedReply::json(editshop::done()));
    h.platform().reply("getalbumlist", ScriptedReply::json(kEmpty));
    tapDelete(0);
    h.answerAlert("ลบ");
    h.advance(20);
    EXPECT_EQ(sent("delalbum"), 1u);
    EXPECT_TRUE(std::filesystem::exists(cached("../data.sqlite")));
}

// Uses the editor's own fixture, so the album is opened with the parameters the real editor builds
// instead of snapshot().
class AlbumFromTheEditor : public editshop::Editor {};

TEST_F(AlbumFromTheEditor, TheWayBackGivesTheEditorItsUnsavedFormAndScrollPosition) {
    openFromMyShops(editshop::completeShop());
    typeInto("อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", " ยังไม่บันทึก");
    touchForm();
    auto button = text("อัพโหลดภาพเกี่ยวกับร้านค้า");
    reveal(*button);
    // Noted before leaving; the same button must be back at this height at the end.
    const double albumY = button->contentBounds().yMin;
    h.platform().reply("getalbumlist", ScriptedReply::json(kEmpty));
    h.tap(*button);
    h.advance(450);
    ASSERT_EQ(h.scene(), "view.shopalbum");
    // The parameters the editor really passed, from which the expected way back is built.
    const Json entry = h.params();

    // A photo added on the way, which draws the album again.
    h.platform().reply("uploadpict", ScriptedReply::json(stored("p9.jpg")));
    h.platform().reply("addalbum", ScriptedReply::json(editshop::done()));
    h.platform().reply("getalbumlist", ScriptedReply::json(kEmpty));
    h.tapAt(my().width - 30, 40);
    h.advance(100);
    h.platform().choosePhoto(kTall);
    // Covers the 1000 ms wait and the answers to the upload, the add and the reload.
    h.advance(1100);
    ASSERT_EQ(h.platform().requestsTo("getalbumlist").size(), 2u);

    // The server now describes a different shop, so text that came from this reply instead of the
    // unsaved form would be noticed.
    h.platform().reply("shopdetail", ScriptedReply::json(editshop::detail(editshop::newShop())));
    h.tapAt(30, 40);
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.editshop", returned(entry), engine::Effect::SlideDown, 400}));
    h.advance(900);
    // The saved description followed by the words typed before the album was opened.
    EXPECT_EQ(input("อธิบายเกี่ยวกับร้านค้า สินค้า บริการ")->text(), "ร้านกาแฟสดคั่วเอง ยังไม่บันทึก");
    EXPECT_TRUE(find("รายละเอียดร้านค้าใหม่"));
    auto back = text("อัพโหลดภาพเกี่ยวกับร้านค้า");
    EXPECT_NEAR(back->contentBounds().yMin, albumY, 1) << "where the album was opened";
}

}  // namespace

// Picture upload (multipart) and picture download (plain GET), and the album built on them.

#include "standin_harness.h"

#include "jpeg_kit.h"
#include "picture_check.h"
#include "seed.h"

#include <gtest/gtest.h>

#include <regex>

namespace standin::testing {
namespace {

using nlohmann::json;

// Sends pictures as multipart posts, fetches them with plain GET and adds them to a shop's album.
// The fixture signs in an agent and finds one of their shops; headers names that shop, upload
// posts the bytes, and code reduces the reply to its return code for the tables of refusals. An
// upload alone only stores the file: it joins the album when addalbum is called with the name that
// the upload returned. The quota test fills one shop by size and another by count.
class PicturesTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    std::string shop = shop_id_named(standin, agent, "ข้าวซอยแม่ศรี");

    // Announces every upload as a JPEG called myfile.jpg, whatever the bytes are. The tests can
    // then tell whether the server goes by the content or by what the client says.
    httplib::Result upload(const std::string& bytes, httplib::Headers headers,
                           const std::string& field = "fileUpload") {
        httplib::MultipartFormDataItems items{{field, bytes, "myfile.jpg", "image/jpeg"}};
        return standin.client()->Post((operation_prefix() + "uploadpict").c_str(), headers, items);
    }
    httplib::Headers headers(const std::string& module = "02") {
        return {{"Authorization", kTestKey}, {"Module", module}, {"Shopid", shop}};
    }
    // "no reply" equals no return code, so a failed connection shows up as a mismatch in the
    // comparison.
    static std::string code(const httplib::Result& result) {
        return result ? json::parse(result->body, nullptr, false).value("returnCode", "") : "no reply";
    }
};

TEST_F(PicturesTest, StoresAnUploadUnderANameOfItsOwnAndServesItWithoutAKey) {
    const std::string png = tiny_png();
    auto result = upload(png, headers("01"));
    ASSERT_TRUE(result);
    json reply = json::parse(result->body, nullptr, false);
    ASSERT_EQ(reply.value("returnCode", ""), "0000") << result->body;
    ASSERT_TRUE(reply["returnInfo"].is_array());
    const std::string name = reply["returnInfo"].back().value("imagename", "");
    // The name ends in .png although the upload was announced as myfile.jpg, so the ending has to
    // come from the bytes.
    EXPECT_TRUE(std::regex_match(name, std::regex("p[0-9a-f]{32}\\.png"))) << name;

    // Sent without an Authorization header, unlike the upload.
    auto download = standin.client()->Get(("/pictures/" + name).c_str());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, png);
    EXPECT_EQ(download->get_header_value("Content-Type"), "image/png");

    auto again = upload(png, headers("01"));
    ASSERT_TRUE(again);
    auto second = json::parse(again->body, nullptr, false);
    EXPECT_NE(second["returnInfo"].back().value("imagename", ""), name) << "every upload gets a new name";
}

TEST_F(PicturesTest, AnUploadedPhotoJoinsAndLeavesTheAlbum) {
    const std::string jpeg = tiny_jpeg();
    auto uploaded = json::parse(upload(jpeg, headers())->body, nullptr, false);
    const std::string name = uploaded["returnInfo"].back().value("imagename", "");
    ASSERT_TRUE(std::regex_match(name, std::regex("p[0-9a-f]{32}\\.jpg"))) << uploaded.dump();

    ASSERT_EQ(standin.call("addalbum", {{"shopid", shop}, {"imagename", name}}, agent).value("returnCode", ""), "0000");
    json album = standin.call("getalbumlist", {{"shopid", shop}}, agent)["returnInfo"];
    ASSERT_TRUE(album.is_array());
    // Relies on getalbumlist putting the newest entry last; the seeded pictures of this shop come
    // before it.
    const json added = album.back();
    EXPECT_EQ(added["albumPict"], name);
    EXPECT_EQ(added["albumPictUrl"], "https://localhost:" + std::to_string(standin.port()) + "/pictures/" + name);

    // The entry is deleted by the albumId from the list, which delalbum takes as portfolioid, and
    // not by the picture name.
    ASSERT_EQ(standin.call("delalbum", {{"shopid", shop}, {"portfolioid", added["albumId"]}}, agent).value("returnCode", ""),
              "0000");
    const json after = standin.call("getalbumlist", {{"shopid", shop}}, agent);
    for (const auto& entry : after["returnInfo"]) EXPECT_NE(entry["albumId"], added["albumId"]);
}

TEST_F(PicturesTest, RefusesUploadsThatAreNoPictureOfAKnownKindAndShop) {
    const std::string png = tiny_png();
    struct Refused {
        const char* what;
        httplib::Headers headers;
        std::string bytes;
        const char* code;
        std::string field = "fileUpload";
    };
    // Each row departs from a valid upload in one respect. The too large one is 8 signature bytes
    // plus kMaxPictureBytes, so 8 over the limit. Its content is no whole picture either, yet 1503
    // is expected and not 1504, so the size has to be judged first.
    for (const Refused& refused : std::vector<Refused>{
             {"no key", {{"Module", "02"}, {"Shopid", shop}}, png, "1001"},
             {"kind 04", headers("04"), png, "1501"},
             {"no kind", {{"Authorization", kTestKey}, {"Shopid", shop}}, png, "1003"},
             {"no shop", {{"Authorization", kTestKey}, {"Module", "02"}}, png, "1003"},
             {"unknown shop", {{"Authorization", kTestKey}, {"Module", "02"}, {"Shopid", "99999"}}, png, "1301"},
             {"shop not a number", {{"Authorization", kTestKey}, {"Module", "02"}, {"Shopid", "../1"}}, png, "1004"},
             {"not a picture", headers(), "GIF89a....", "1504"},
             {"other field", headers(), png, "1502", "picture"},
             {"too large", headers(), "\x89PNG\r\n\x1A\n" + std::string(kMaxPictureBytes, 'x'), "1503"},
         }) {
        EXPECT_EQ(code(upload(refused.bytes, refused.headers, refused.field)), refused.code) << refused.what;
    }
}

TEST_F(PicturesTest, OnlyAWholeJpegOrPngIsStored) {
    std::string damaged = tiny_png();
    damaged[damaged.find("IDAT") + 6] ^= 0x55;
    const std::string jpeg = tiny_jpeg();
    const std::string png = tiny_png();
    const std::string without_end = png.substr(0, png.size() - 12);
    std::string end_damaged = png;
    end_damaged.back() ^= 0x01;
    // An IEND that holds data, with the right checksum for it: libpng only warns about it.
    const std::string end_with_data =
        without_end + std::string("\0\0\0\x02IENDok", 10) + std::string("\x3d\xdb\xe8\x94", 4);
    struct Case {
        const char* what;
        std::string bytes;
        const char* code;
    };
    for (const Case& c : std::vector<Case>{
             {"whole PNG", tiny_png(), "0000"},
             {"whole JPEG", jpeg, "0000"},
             {"PNG signature, HTML after it", "\x89PNG\r\n\x1A\n<html><script>alert(1)</script></html>", "1504"},
             {"PNG cut short", tiny_png().substr(0, tiny_png().size() - 20), "1504"},
             {"PNG with damaged picture data", damaged, "1504"},
             {"JPEG markers around text", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, 'j') + "\xFF\xD9", "1504"},
             {"JPEG cut short", jpeg.substr(0, jpeg.size() / 2), "1504"},
             {"PNG without its end chunk", without_end, "1504"},
             {"PNG with a damaged end chunk", end_damaged, "1504"},
             {"PNG whose end chunk holds data", end_with_data, "1504"},
             {"PNG, then HTML", png + "<html><script>alert(1)</script></html>", "1504"},
             {"PNG, then a few bytes", png + std::string(16, '\0'), "0000"},
             {"JPEG, then 1 MB of HTML", jpeg + "<html>" + std::string(1024 * 1024, 'h') + "</html>", "1504"},
             {"JPEG, then 17 bytes", jpeg + std::string(17, '\0'), "1504"},
             {"JPEG, then a few bytes", jpeg + std::string(16, '\0'), "0000"},
             {"JPEG without its end marker", jpeg.substr(0, jpeg.size() - 2), "1504"},
             {"progressive JPEG", make_jpeg({640, 480, Progression::Usual}), "0000"},
             {"JPEG of 190 scans", make_jpeg({64, 64, Progression::EveryCoefficient}), "1504"},
         }) {
        EXPECT_EQ(code(upload(c.bytes, headers())), c.code) << c.what;
    }
}

TEST(PictureBounds, EachDecodeIsHeldToItsScansCpuTimeAndMemory) {
    using namespace std::chrono_literals;
    const std::string photo = make_jpeg({4000, 3000, Progression::Usual});
    const std::string scans_12 = make_jpeg({64, 64, Progression::EveryCoefficient, 0, 12});
    const std::string big_png = padded_png(64 * 1024);
    struct Case {
        const char* what;
        const std::string& bytes;
        PictureKind kind;
        PictureBounds bounds;
        bool decodes;
    };
    for (const Case& c : std::vector<Case>{
             {"a progressive 12-megapixel photo", photo, PictureKind::Jpeg, {}, true},
             {"its coefficients beyond the memory", photo, PictureKind::Jpeg, {.memory = 16l * 1024 * 1024}, false},
             {"its decoding beyond the time", photo, PictureKind::Jpeg, {.cpu = 1ms}, false},
             {"12 scans with 12 allowed", scans_12, PictureKind::Jpeg, {.scans = 12}, true},
             {"12 scans with 11 allowed", scans_12, PictureKind::Jpeg, {.scans = 11}, false},
             {"a PNG within its time", big_png, PictureKind::Png, {}, true},
             {"a PNG beyond its time", big_png, PictureKind::Png, {.cpu = 0ms}, false},
         }) {
        EXPECT_EQ(decodes_whole(c.bytes, c.kind, c.bounds), c.decodes) << c.what;
    }
}

TEST_F(PicturesTest, AShopTakesAHundredPicturesOrFiftyMegabytesAndAPhotoOutOfTheAlbumFreesItsPlace) {
    const std::string big = padded_png(8 * 1024 * 1024 - 64 * 1024);
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        auto uploaded = upload(big, headers());
        ASSERT_EQ(code(uploaded), "0000") << "picture " << i;
        names.push_back(json::parse(uploaded->body)["returnInfo"].back().value("imagename", ""));
        ASSERT_EQ(standin.call("addalbum", {{"shopid", shop}, {"imagename", names.back()}}, agent).value("returnCode", ""),
                  "0000");
    }
    auto full = upload(big, headers());
    EXPECT_EQ(code(full), "1505");
    EXPECT_NE(json::parse(full->body, nullptr, false).value("returnMessage", "").find("เต็ม"), std::string::npos);

    const json album = standin.call("getalbumlist", {{"shopid", shop}}, agent)["returnInfo"];
    ASSERT_TRUE(album.is_array());
    ASSERT_EQ(album.back().value("albumPict", ""), names.back());
    ASSERT_EQ(standin.call("delalbum", {{"shopid", shop}, {"portfolioid", album.back()["albumId"]}}, agent)
                  .value("returnCode", ""),
              "0000");
    EXPECT_EQ(standin.client()->Get(("/pictures/" + names.back()).c_str())->status, 404) << "the photo is gone";
    EXPECT_EQ(code(upload(big, headers())), "0000") << "and its place is free";

    // Another shop has a quota of its own, which runs out by count.
    const Session other = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    const std::string others_shop = shop_id_named(standin, other, "ครัวทะเลป่าตอง");
    const httplib::Headers to_other{{"Authorization", kTestKey}, {"Module", "02"}, {"Shopid", others_shop}};
    for (int i = 0; i < 100; ++i) ASSERT_EQ(code(upload(tiny_png(), to_other)), "0000") << "picture " << i;
    EXPECT_EQ(code(upload(tiny_png(), to_other)), "1505");
    // Nothing refers to those; an hour on they are gone and count no more.
    standin.clock().advance(std::chrono::seconds(3601));
    EXPECT_EQ(code(upload(tiny_png(), to_other)), "0000");
}

TEST_F(PicturesTest, StrangersCannotFillAShopsQuotaAndTheirPicturesGoAfterAnHour) {
    // The second agent's shop, and addresses where its agent has never been signed in.
    const Session other = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    const std::string others_shop = shop_id_named(standin, other, "ครัวทะเลป่าตอง");
    std::vector<std::string> stored;
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        auto [answer, name] = upload_from(standin, "127.0.0.2", others_shop, tiny_jpeg());
        if (answer == "0000") stored.push_back(name);
        else refused += answer == "1505";
    }
    EXPECT_EQ(stored.size(), 10u);
    EXPECT_EQ(refused, 90);

    // The agent, signed in from here, uploads as ever; and what the shop refers to stays.
    const httplib::Headers to_other{{"Authorization", kTestKey}, {"Module", "01"}, {"Shopid", others_shop}};
    auto own = upload(tiny_png(), to_other);
    ASSERT_EQ(code(own), "0000");
    const std::string shop_picture = json::parse(own->body)["returnInfo"].back().value("imagename", "");
    ASSERT_EQ(standin.call("editshop", {{"shopid", others_shop}, {"status", 1}, {"shoppict", shop_picture}}, other)
                  .value("returnCode", ""),
              "0000");

    standin.clock().advance(std::chrono::seconds(3601));
    EXPECT_EQ(upload_from(standin, "127.0.0.2", others_shop, tiny_jpeg()).first, "0000") << "the stranger's ten are gone";
    auto client = standin.client();
    EXPECT_EQ(client->Get(("/pictures/" + stored.front()).c_str())->status, 404);
    EXPECT_EQ(client->Get(("/pictures/" + shop_picture).c_str())->status, 200) << "the shop's picture stays";

    // A stranger's address that uploads to many shops is slowed.
    int shops_taken = 0;
    std::string last;
    for (int shop_id = 1; shop_id <= 11; ++shop_id) {
        last = upload_from(standin, "127.0.0.3", std::to_string(shop_id), tiny_jpeg()).first;
        shops_taken += last == "0000";
    }
    EXPECT_EQ(shops_taken, 10);
    EXPECT_EQ(last, "1009");
    EXPECT_EQ(upload_from(standin, "127.0.0.3", "1", tiny_jpeg()).first, "0000") << "a shop it uploaded to already";
}

TEST_F(PicturesTest, ServesNothingOutsideThePictureFolder) {
    auto client = standin.client();
    // The paths climb out of the folder in plain, partly encoded and fully encoded form, or name
    // files that are no pictures. An HTTP client or server may tidy a plain "..", so the encoded
    // forms test the decoding separately.
    for (const char* path : {"/pictures/../standin.sqlite", "/pictures/..%2Fstandin.sqlite", "/pictures/%2e%2e%2fca.key",
                             "/pictures/..%2F..%2Fetc%2Fpasswd", "/pictures/server.key", "/pictures/",
                             "/pictures/a/../../ca.key", "/standin.sqlite", "/pictures/nothere.png"}) {
        auto result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_GE(result->status, 400) << path;
        // The bodies are searched as well as the status. A PEM key contains the first text and a
        // SQLite database file begins with the second, so a leaked file would be noticed even
        // under an error status.
        EXPECT_EQ(result->body.find("PRIVATE KEY"), std::string::npos) << path;
        EXPECT_EQ(result->body.find("SQLite"), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace standin::testing

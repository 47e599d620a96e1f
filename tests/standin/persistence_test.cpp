// What the stand-in keeps across a restart, and what seeding twice does.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace standin::testing {
namespace {

using nlohmann::json;

// Checks what remains on disk by starting a server twice on one folder. The first start seeds and
// changes data, its end closes the files, and the second runs without seeding, so whatever it
// returns was stored by the first. The other tests call the seeding again on a filled store and
// look at the permission bits of the folder and the files in it.
TEST(Persistence, SignInsShopsAndPicturesSurviveARestart) {
    TempDir dir;
    Session session;
    std::string shop, picture;
    {
        // The inner block ends this server before the next one opens the same folder; only the
        // session, the shop id and the picture name are carried out of it.
        RunningStandin standin(dir.path());
        session = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
        shop = shop_id_named(standin, session, "ก๋วยเตี๋ยวเรือป้าแดง");
        ASSERT_EQ(standin.call("editshop", {{"shopid", shop}, {"status", 1}, {"route", "หน้าตลาดนัด"}}, session)
                      .value("returnCode", ""),
                  "0000");
        httplib::MultipartFormDataItems items{{"fileUpload", tiny_png(), "myfile.jpg", "image/jpeg"}};
        auto uploaded = standin.client()->Post((operation_prefix() + "uploadpict").c_str(),
                                               {{"Authorization", kTestKey}, {"Module", "01"}, {"Shopid", shop}}, items);
        ASSERT_TRUE(uploaded);
        picture = json::parse(uploaded->body, nullptr, false)["returnInfo"][0].value("imagename", "");
        ASSERT_FALSE(picture.empty());
    }
    // Seeding is switched off, so the shop and the token can't have been created anew by this
    // start.
    RunningStandin restarted(dir.path(), RunningStandin::Seed::None);
    json detail = restarted.call("shopdetail", {{"shopid", shop}}, session);
    ASSERT_EQ(detail.value("returnCode", ""), "0000") << "the token is still valid";
    EXPECT_EQ(detail["returnInfo"][0]["shopRoute"], "หน้าตลาดนัด");
    auto download = restarted.client()->Get(("/pictures/" + picture).c_str());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->body, tiny_png());
}

TEST(Persistence, SeedingTwiceAddsNothing) {
    TempDir dir;
    RunningStandin standin(dir.path());
    // The server has already seeded on its start, so this second call must report false. The
    // counts below would be higher if it had added rows all the same.
    EXPECT_FALSE(seed_demo(standin.server().store(), standin.server().pictures(), built_in_demo_pins()));
    Session session = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    EXPECT_EQ(standin.call("myshoplist", {}, session)["returnInfo"].size(), 41u);
    EXPECT_EQ(standin.call("commissionlist", {}, session)["returnInfo"][0]["commissionDetail"].size(), 25u);
}

// Returns the nine permission bits. If stat fails the result is 01000, a bit outside 0777, so a
// missing file can't equal an expected mode.
unsigned mode_of(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

TEST(Persistence, TheDataFolderAndEverythingSecretInItAreTheOwnersOnly) {
    TempDir dir;
    // A folder made beforehand with the usual permissions, holding a database of an earlier start.
    const auto data = dir.path() / "data";
    // The folders exist before the first start, and after it the modes of the folder and the
    // database are loosened again. The second start therefore has to tighten what it finds, not
    // just create new files with narrow modes.
    std::filesystem::create_directories(data / "pictures");
    ::chmod(data.c_str(), 0755);
    { RunningStandin first(data); }
    ::chmod((data / "standin.sqlite").c_str(), 0644);
    ::chmod(data.c_str(), 0755);

    RunningStandin standin(data, RunningStandin::Seed::None);
    // Signing in and uploading make the server write to the database and store a new picture, so
    // files made during the run are checked as well as older ones.
    Session session = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    httplib::MultipartFormDataItems items{{"fileUpload", tiny_png(), "myfile.jpg", "image/jpeg"}};
    const std::string shop = shop_id_named(standin, session, "ก๋วยเตี๋ยวเรือป้าแดง");
    auto uploaded = standin.client()->Post((operation_prefix() + "uploadpict").c_str(),
                                           {{"Authorization", kTestKey}, {"Module", "01"}, {"Shopid", shop}}, items);
    ASSERT_TRUE(uploaded);
    const std::string picture = json::parse(uploaded->body, nullptr, false)["returnInfo"][0].value("imagename", "");
    struct Expected {
        std::filesystem::path path;
        unsigned mode;
    };
    // The modes are read while the server is running, because SQLite normally removes the -wal and
    // -shm files when the last connection closes. Folders need 0700, since without the execute bit
    // the owner could not enter them.
    for (const Expected& e : std::vector<Expected>{{data, 0700},
                                                   {data / "pictures", 0700},
                                                   {data / "standin.sqlite", 0600},
                                                   {data / "standin.sqlite-wal", 0600},
                                                   {data / "standin.sqlite-shm", 0600},
                                                   {data / "pictures" / picture, 0600},
                                                   {data / "pictures" / "avatar_default.png", 0600},
                                                   {data / "ca.key", 0600},
                                                   {standin.server().certificates().server_key, 0600}}) {
        EXPECT_EQ(mode_of(e.path), e.mode) << e.path;
    }
}

}  // namespace
}  // namespace standin::testing

// The demo agent has one shop whose album fills more than a screen of the app, with photos taken
// across and upright; every photo is there to download.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <set>

namespace standin::testing {
namespace {

using nlohmann::json;

TEST(DemoAlbum, OneShopOfTheDemoAgentHasTwelveDistinctPhotosToDownload) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const json album =
        standin.call("getalbumlist", {{"shopid", shop_id_named(standin, first, "ข้าวซอยแม่ศรี")}}, first);
    ASSERT_EQ(album.value("returnCode", ""), "0000");
    ASSERT_EQ(album["returnInfo"].size(), 12u);

    auto client = standin.client();
    std::set<std::string> names, shapes;
    for (const json& entry : album["returnInfo"]) {
        const std::string url = entry.value("albumPictUrl", "");
        names.insert(entry.value("albumPict", ""));
        const auto path = url.substr(url.find("/pictures/"));
        const auto picture = client->Get(path);
        ASSERT_TRUE(picture) << url;
        ASSERT_EQ(picture->status, 200) << url;
        ASSERT_GT(picture->body.size(), 24u);
        ASSERT_EQ(picture->body.substr(1, 3), "PNG") << url;
        // Width and height from the PNG header.
        shapes.insert(picture->body.substr(16, 8));
    }
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(shapes.size(), 3u) << "square, across and upright";
}

}  // namespace
}  // namespace standin::testing

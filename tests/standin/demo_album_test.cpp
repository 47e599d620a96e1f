// The demo agent has one shop whose album fills more than a screen of the app, with photos taken
// across and upright; every photo is there to download.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace standin::testing {
namespace {

using nlohmann::json;

// The album of the demo shop, each photo downloaded; the shapes of the photos (the width and
// height words of their PNG headers) and their names.
struct Downloaded {
    std::set<std::string> names, shapes;
    size_t entries = 0;
};

Downloaded download_album(RunningStandin& standin) {
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const json album =
        standin.call("getalbumlist", {{"shopid", shop_id_named(standin, first, "ข้าวซอยแม่ศรี")}}, first);
    Downloaded got;
    if (album.value("returnCode", "") != "0000") return got;
    auto client = standin.client();
    for (const json& entry : album["returnInfo"]) {
        ++got.entries;
        const std::string url = entry.value("albumPictUrl", "");
        const auto picture = client->Get(url.substr(url.find("/pictures/")));
        EXPECT_TRUE(picture && picture->status == 200 && picture->body.substr(1, 3) == "PNG") << url;
        if (!picture || picture->body.size() < 24) continue;
        got.names.insert(entry.value("albumPict", ""));
        got.shapes.insert(picture->body.substr(16, 8));
    }
    return got;
}

TEST(DemoAlbum, OneShopOfTheDemoAgentHasTwelveDistinctPhotosToDownload) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Downloaded got = download_album(standin);
    ASSERT_EQ(got.entries, 12u);
    EXPECT_EQ(got.names.size(), 12u);
    EXPECT_EQ(got.shapes.size(), 3u) << "square, across and upright";
}

// A benchmark asks for a larger album; every photo is still one of its own to download.
TEST(DemoAlbum, TheDemoAlbumTakesTheNumberOfPhotosAskedFor) {
    for (const int count : {60, 5, 0}) {
        TempDir dir;
        RunningStandin standin(dir.path(), RunningStandin::Seed::None);
        ASSERT_TRUE(seed_demo(standin.server().store(), standin.server().pictures(), built_in_demo_pins(), count));
        const Downloaded got = download_album(standin);
        EXPECT_EQ(got.entries, static_cast<size_t>(count));
        EXPECT_EQ(got.names.size(), static_cast<size_t>(count)) << "distinct names";
        if (count >= 3) {
            EXPECT_EQ(got.shapes.size(), 3u) << count;
        }
    }
    TempDir dir;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None);
    EXPECT_THROW(seed_demo(standin.server().store(), standin.server().pictures(), built_in_demo_pins(), 101),
                 std::invalid_argument);
}

}  // namespace
}  // namespace standin::testing

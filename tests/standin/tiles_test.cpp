// Map tiles: drawn for the demo area, plain land elsewhere, without a key, and nothing for a
// path that is not exactly a tile's.

#include "standin_harness.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

// Width and height from a PNG's header, or {0, 0}.
std::pair<unsigned, unsigned> png_size(const std::string& png) {
    // The 24 bytes are what the reads below need: an 8-byte signature, the first chunk's length
    // and type (4 bytes each), then width at 16 and height at 20. A shorter reply or another
    // format gives {0, 0}, which fails the size check without reading past the end.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1A\n", 8) != 0) return {0, 0};
    // Big-endian, as PNG stores its numbers. Each byte passes through unsigned char first, since a
    // plain char of 0x80 or more may be negative and would fill the upper bits. The bytes 00 00 01
    // 00 give 1 << 8 = 256.
    auto u32 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    return {u32(16), u32(20)};
}

TEST(Tiles, TheDemoAreaIsDrawnAndTheRestIsPlainLand) {
    TempDir dir;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None);
    auto client = standin.client();
    // A failed request is reported with its path and yields an empty string, so the test goes on
    // to the other tiles.
    auto get = [&](const std::string& path) {
        auto result = client->Get(("/tiles/" + path).c_str());
        EXPECT_TRUE(result) << path;
        EXPECT_EQ(result ? result->status : 0, 200) << path;
        if (result) {
            EXPECT_EQ(result->get_header_value("Content-Type"), "image/png") << path;
        }
        return result ? result->body : std::string();
    };
    // Central Bangkok (13.75 N, 100.5 E) at zoom 15, its neighbour, and the same place closer.
    const std::string centre = get("15/25531/15120.png"), east = get("15/25532/15120.png"), close = get("18/204250/120963.png");
    // The zoom 9 tile does contain the central one (25531 / 64 = 398, 15120 / 64 = 236), so its
    // plain picture comes from the zoom and not from the place.
    const std::string far_away = get("15/100/100.png"), world = get("0/0/0.png"), low = get("9/398/236.png");
    for (const std::string* tile : {&centre, &east, &close, &far_away, &world}) EXPECT_EQ(png_size(*tile), std::make_pair(256u, 256u));
    EXPECT_NE(centre, far_away) << "the demo area has roads, blocks and water";
    EXPECT_NE(centre, east) << "neighbouring tiles show different places";
    EXPECT_NE(close, centre);
    EXPECT_EQ(far_away, world) << "outside the area every tile is the same plain land";
    EXPECT_EQ(low, world) << "below zoom 10 too";
    EXPECT_EQ(get("15/25531/15120.png"), centre) << "the same tile gives the same picture";
}

TEST(Tiles, APathThatIsNotExactlyATilesIsNotFound) {
    TempDir dir;
    RunningStandin standin(dir.path(), RunningStandin::Seed::None);
    auto client = standin.client();
    // Near misses, one rule each. At zoom 3 the columns and rows run from 0 to 7, so 8 is the
    // first one outside. 4294967296 is 2^32, which would wrap to the valid zoom 0 if it were cut
    // to 32 bits.
    for (const char* path : {"/tiles/20/0/0.png", "/tiles/3/8/0.png", "/tiles/3/0/8.png", "/tiles/03/1/1.png",
                             "/tiles/-1/0/0.png", "/tiles/15/+1/1.png", "/tiles/15/1/1.jpg", "/tiles/15/1/1",
                             "/tiles/15/a/1.png", "/tiles/15/1/1.png/x", "/tiles/15/1/1/1.png", "/tiles//1/1.png",
                             "/tiles/15/1/99999999.png", "/tiles/", "/tiles/4294967296/0/0.png"}) {
        auto result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
        EXPECT_NE(result->body.find("\"returnCode\":\"1701\""), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace standin::testing

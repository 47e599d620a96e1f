/*
 * Checks how pictures are fitted to a target size and how they come from the cache, from the
 * sample picture or by download. Small hand-made PNG headers serve as pictures, because fitting
 * needs just the pixel size. Loading either returns a picture already placed in the group or
 * returns nothing and reports to the listener later, so the second test has to advance the clock
 * before it looks at the events.
 */
#include "app/app.h"
#include "app/lib_util/files.h"
#include "app/lib_util/image_cache.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lib_util = orvani::lib_util;

namespace {

// The start of a PNG file: enough for the size in its header, no pixels.
std::string pngHeader(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The length is given because the text begins with zero bytes, which would otherwise end it at
    // once.
    bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
    // PNG stores numbers with the highest byte first, so a width of 320 becomes 00 00 01 40.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xff);
    // Four zero bytes fill the place of the header's checksum, so these files suit a reader that
    // takes the size without verifying it.
    bytes += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    return bytes;
}

}  // namespace

TEST(FitImage, ShorterSideTakesTheTargetAndTheLongerKeepsTheProportions) {
    fake::TempFolders folders;
    // W and H are the file's pixels, w and h the target, and the last two the size expected.
    struct Case { std::uint32_t W, H; double w, h; double width, height; };
    // 320 x 400 into 60 x 60 makes the width 60 and the height 400 * 60 / 320 = 75. A square
    // picture takes the target as it is, even 80 x 60, and so does one with a height of 0, where
    // no proportion can be worked out.
    for (auto c : {Case{200, 100, 100, 100, 200, 100}, Case{50, 100, 100, 100, 100, 200},
                   Case{300, 300, 100, 100, 100, 100}, Case{100, 100, 80, 60, 80, 60},
                   Case{320, 400, 60, 60, 60, 75}, Case{100, 0, 100, 100, 100, 100}}) {
        const auto file = folders.caches() / ("p" + std::to_string(c.W) + "x" + std::to_string(c.H) + ".png");
        std::ofstream(file, std::ios::binary) << pngHeader(c.W, c.H);
        // The starting size of 1 x 1 must not matter, since the proportions come from the file.
        auto picture = engine::Image::make(file, 1, 1);
        lib_util::fitImage(c.w, c.h, *picture);
        EXPECT_DOUBLE_EQ(picture->width, c.width) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(picture->height, c.height) << c.W << "x" << c.H << " to " << c.w << "x" << c.h;
    }
}

TEST(ImageCache, ShowsACachedOrDefaultPictureAtItsPlaceAndOtherwiseDownloadsForTheListener) {
    testkit::AppHarness h;
    h.launch();
    auto& platform = h.platform();
    // Written after the launch, which empties the caches folder.
    std::ofstream(platform.pathFor("shop-1.png", engine::Folder::Caches), std::ios::binary) << pngHeader(200, 100);
    auto group = engine::Group::make();
    std::vector<engine::DownloadEvent> events;
    auto listener = [&events](const engine::DownloadEvent& event) { events.push_back(event); };

    struct Case { std::string address, name; std::filesystem::path file; double width; };
    // A cached file is preferred with or without an address, and the sample picture steps in when
    // there is neither. The 200 x 100 file fitted into 50 x 50 comes out 100 wide.
    for (const auto& c : {Case{"", "none.png", platform.pathFor("assets/avatar-sample.jpg", engine::Folder::Package), 50},
                          Case{"", "shop-1.png", platform.pathFor("shop-1.png", engine::Folder::Caches), 100},
                          Case{"https://orvani.test/pict/shop-1.png", "shop-1.png",
                               platform.pathFor("shop-1.png", engine::Folder::Caches), 100}}) {
        auto picture = lib_util::loadImageAndCache(platform, *group, c.address, c.name, 30, 40, 50, 50, listener);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->file(), c.file);
        EXPECT_EQ(picture->parent(), group.get());
        EXPECT_EQ(picture->x, 30);
        EXPECT_EQ(picture->y, 40);
        EXPECT_DOUBLE_EQ(picture->width, c.width);
        EXPECT_DOUBLE_EQ(picture->height, 50);
    }
    EXPECT_TRUE(platform.downloads().empty());

    platform.serveDownload("https://orvani.test/pict/shop-2.png", pngHeader(10, 10), 40);
    // An empty result tells the caller that a download has begun and that the picture is not there
    // yet.
    EXPECT_FALSE(lib_util::loadImageAndCache(platform, *group, "https://orvani.test/pict/shop-2.png", "shop-2.png", 0, 0,
                                             50, 50, listener));
    // The three pictures are those of the loop above.
    EXPECT_EQ(group->numChildren(), 3u) << "the listener shows the picture, not the call";
    EXPECT_TRUE(events.empty()) << "events come later, never from inside the call";
    h.advance(50);
    ASSERT_FALSE(events.empty());
    // Looks at the last event because others may come before the end of the download.
    EXPECT_EQ(events.back().phase, engine::DownloadEvent::Phase::Ended);
    EXPECT_FALSE(events.back().isError);
    EXPECT_TRUE(lib_util::fileExists(platform, "shop-2.png", engine::Folder::Caches));
}

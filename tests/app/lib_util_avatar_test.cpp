/*
 * Checks how an avatar is built up in layers: a placeholder at once, then a ring and the picture
 * over it when a usable file is there. The fixture launches the app, puts files in the caches
 * folder or tells the platform how a download shall end, creates the avatar and describes its
 * children as strings for comparison. A picture already cached appears immediately, and a
 * downloaded one fades in after the clock has passed the download time. The remaining tests cover
 * removal during a download, failed downloads, unusable names and files that are no pictures.
 */
#include "app/app.h"
#include "app/lib_util/avatar.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lib_util = orvani::lib_util;
using testkit::AppHarness;

namespace {

const std::string kPictures = "https://orvani.test/pict/";

// Reads in binary mode so that picture bytes arrive unchanged. A file that cannot be opened gives
// an empty string, not an error.
std::string assetBytes(const std::string& name) {
    std::ifstream in(fake::checkoutFolder() / "assets" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A launched app whose caches folder the test fills after the launch has emptied it.
class AvatarTest : public ::testing::Test {
protected:
    void SetUp() override { h.launch(); }

    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before an avatar looks for it.
    void cache(const std::string& name, const std::string& bytes) {
        std::ofstream(h.platform().pathFor(name, engine::Folder::Caches), std::ios::binary) << bytes;
    }
    bool cached(const std::string& name) {
        return std::filesystem::exists(h.platform().pathFor(name, engine::Folder::Caches));
    }

    // Places the avatar at 40, 60 on the stage, where it stays alive even if the test drops the
    // returned handle. The kind selects the placeholder: "shop" gives the shop icon and an empty
    // kind the sample person.
    std::shared_ptr<engine::Group> avatar(const std::string& address, const std::string& name, double size = 100,
                                          std::string_view kind = "") {
        auto group = lib_util::createAvatar(h.engine(), address, name, 40, 60, size, size, kind);
        h.engine().stage().insert(group);
        return group;
    }

    // Each layer from the bottom: its file (under the package or "caches/"), its size and the
    // diameter of its circular mask.
    std::vector<std::string> layers(const engine::Group& group) {
        const auto package = h.platform().folderPath(engine::Folder::Package);
        const auto caches = h.platform().folderPath(engine::Folder::Caches);
        const auto mask = h.platform().pathFor("assets/circlemask.png", engine::Folder::Package);
        std::vector<std::string> shown;
        for (const auto& child : group.children()) {
            const auto* image = dynamic_cast<const engine::Image*>(child.get());
            if (!image) {
                shown.push_back("no picture");
                continue;
            }
            // A file directly in the caches folder is shown as "caches/" and its name, and
            // anything else by its path relative to the package, so the expected strings do not
            // depend on where the temporary folders lie.
            const auto file = image->file().parent_path() == caches
                                  ? "caches/" + image->file().filename().string()
                                  : image->file().lexically_relative(package).string();
            char line[200];
            std::snprintf(line, sizeof line, "%s %gx%g", file.c_str(), image->width, image->height);
            // The text is copied out first because the same buffer is used again for the mask.
            std::string text = line;
            if (image->mask) {
                // The factor turns the mask scale into a diameter: a scale of 0.5 prints as "mask
                // 100".
                std::snprintf(line, sizeof line, " mask %g", image->maskScaleX * 200);
                // Unequal scales would make the circle an ellipse, so they count as a wrong mask
                // just like another mask file.
                text += *image->mask == mask && image->maskScaleX == image->maskScaleY ? line : " wrong mask";
            }
            // Positions are relative to the group, so each layer belongs at 0, 0 and the avatar's
            // place is carried by the group alone.
            if (image->x != 0 || image->y != 0) text += " off centre";
            shown.push_back(text);
        }
        return shown;
    }

    // Children are ordered from the bottom up, so the last one is the picture on top. The group
    // must have at least one child.
    double topAlpha(const engine::Group& group) { return group.children().back()->alpha; }

    AppHarness h;
};

// Both strings are for the default size of 100. The ring is 4 wider than the avatar, so it shows
// around the picture, and it has no mask.
const std::string kPersonPlaceholder = "assets/avatar-sample.jpg 100x100 mask 100";
const std::string kRing = "assets/ring.png 104x104";

}  // namespace

TEST_F(AvatarTest, NonWebAddressKeepsOnlyThePlaceholder) {
    struct Case { const char* address; const char* name; double size; const char* kind; std::string placeholder; };
    for (const auto& c : {Case{"shop-icon.png", "shop-icon.png", 60, "shop", "assets/shop-icon.png 60x60 mask 60"},
                          Case{"assets/avatar-sample.jpg", "avatar-sample.jpg", 100, "", kPersonPlaceholder}}) {
        auto group = avatar(c.address, c.name, c.size, c.kind);
        EXPECT_EQ(group->x, 40);
        EXPECT_EQ(group->y, 60);
        EXPECT_EQ(layers(*group), std::vector<std::string>{c.placeholder}) << c.address << ": shown at once";
        h.advance(100);
        EXPECT_EQ(layers(*group), std::vector<std::string>{c.placeholder}) << c.address << ": no ring, no picture";
    }
    // Both addresses were still handed to the downloader and failed there, one download for each
    // case, which is why neither avatar got a ring.
    EXPECT_EQ(h.platform().downloads().size(), 2u);
    EXPECT_TRUE(h.platform().logged("Network error - download failed"));
}

TEST_F(AvatarTest, CachedPictureIsShownAtOnceOverTheRingWithoutADownload) {
    // The shorter side is fitted to 100, so the height becomes 400 * 100 / 320 = 125 and the mask
    // of 100 cuts the circle out of it.
    cache("shop-7.png", assetBytes("inviteHome.png"));  // 320 × 400
    // The file name alone decides whether the cache is used: the second address is no web address
    // and still shows the cached picture.
    for (const std::string& address : {kPictures + "shop-7.png", std::string("shop-icon.png")}) {
        auto group = avatar(address, "shop-7.png");
        EXPECT_EQ(layers(*group),
                  (std::vector<std::string>{kPersonPlaceholder, kRing, "caches/shop-7.png 100x125 mask 100"}))
            << address;
        EXPECT_EQ(topAlpha(*group), 1) << "no fade";
        // Waits longer than a fade would take, so a late download or a late fourth layer would
        // show up in the checks below.
        h.advance(engine::kDefaultTweenMs + 100);
        EXPECT_EQ(layers(*group).size(), 3u);
        EXPECT_EQ(topAlpha(*group), 1);
    }
    EXPECT_TRUE(h.platform().downloads().empty());
}

TEST_F(AvatarTest, DownloadedPictureFadesInOverTheRingAndIsCachedForTheNextAvatar) {
    // Here the height is the shorter side: 40 becomes 100 and the width 104 * 100 / 40 = 260.
    h.platform().serveDownload(kPictures + "shop-8.png", assetBytes("bg_tabbar2.png"), 90);  // 104 × 40
    auto group = avatar(kPictures + "shop-8.png", "shop-8.png");
    // Until the download ends there is no ring either; it arrives together with the picture.
    EXPECT_EQ(layers(*group), std::vector<std::string>{kPersonPlaceholder});
    ASSERT_EQ(h.platform().downloads().size(), 1u);
    EXPECT_EQ(h.platform().downloads()[0].fileName, "shop-8.png");

    // At exactly the download time the picture is in place but still fully transparent.
    h.advance(90);
    EXPECT_EQ(layers(*group), (std::vector<std::string>{kPersonPlaceholder, kRing, "caches/shop-8.png 260x100 mask 100"}));
    EXPECT_EQ(topAlpha(*group), 0);
    h.advance(engine::kDefaultTweenMs / 2);
    EXPECT_GT(topAlpha(*group), 0);
    EXPECT_LT(topAlpha(*group), 1) << "still fading halfway through the default duration";
    // The second half of the fade gets two extra frames, since the fade ends on a frame and not on
    // an exact millisecond.
    h.advance(engine::kDefaultTweenMs / 2 + 2 * fake::FakePlatform::kFrameMs);
    EXPECT_EQ(topAlpha(*group), 1);

    auto again = avatar(kPictures + "shop-8.png", "shop-8.png");
    EXPECT_EQ(layers(*again), layers(*group));
    EXPECT_EQ(topAlpha(*again), 1);
    EXPECT_EQ(h.platform().downloads().size(), 1u) << "the cached file is used";
}

TEST_F(AvatarTest, RemovedBeforeItsDownloadEndsAddsNothingAndTheFileStaysCached) {
    enum class Removal { Avatar, ItsRow, AvatarAndEveryHandle };
    // The avatar can go in three ways: removed itself, removed along with the row that holds it,
    // or removed with the test's handle released too.
    struct Case { const char* name; Removal removal; };
    for (auto c : {Case{"shop-3.png", Removal::Avatar}, Case{"shop-13.png", Removal::ItsRow},
                   Case{"shop-23.png", Removal::AvatarAndEveryHandle}}) {
        h.platform().serveDownload(kPictures + c.name, assetBytes("logo.png"), 200);
        auto row = engine::newGroup(h.engine().stage());
        // Calls createAvatar directly because the avatar has to sit in a row, while the helper
        // would put it on the stage.
        auto group = lib_util::createAvatar(h.engine(), kPictures + c.name, c.name, 0, 0);
        row->insert(group);
        h.advance(50);
        (c.removal == Removal::ItsRow ? static_cast<engine::DisplayObject&>(*row) : *group).removeSelf();
        row.reset();
        // With the handle gone as well, the end of the download must cope with an avatar that
        // nobody in the test holds any more.
        if (c.removal == Removal::AvatarAndEveryHandle) group.reset();
        // Goes from 50 ms to 350 ms, well past the 200 ms the download takes.
        h.advance(300);
        if (group) {
            // Removal also takes the placeholder away, so a picture or ring added late would be
            // the only child and be noticed.
            EXPECT_TRUE(group->children().empty()) << c.name << ": nothing added to the removed avatar";
        }
        // The download is not given up with its avatar, so the next avatar of that name finds the
        // file.
        EXPECT_TRUE(cached(c.name)) << c.name;
    }
    EXPECT_FALSE(h.platform().logged("Network error"));
}

TEST_F(AvatarTest, DownloadErrorKeepsThePlaceholderWithoutRingAndTheNextAvatarTriesAgain) {
    h.platform().failDownload(kPictures + "shop-4.png", 30);
    auto group = avatar(kPictures + "shop-4.png", "shop-4.png");
    h.advance(50);
    EXPECT_EQ(layers(*group), std::vector<std::string>{kPersonPlaceholder});
    EXPECT_TRUE(h.platform().logged("Network error - download failed"));
    // A failed download may leave no file behind, since a cached file of that name would stop the
    // next avatar from trying again.
    EXPECT_FALSE(cached("shop-4.png"));
    avatar(kPictures + "shop-4.png", "shop-4.png");
    EXPECT_EQ(h.platform().downloads().size(), 2u);
}

TEST_F(AvatarTest, EmptyAddressShowsTheCachedFileOrElseTheSamplePicture) {
    cache("shop-9.png", assetBytes("inviteHome.png"));
    // For the second case the sample picture is the top layer, not the placeholder. It shares the
    // string because file, size and mask are the same.
    struct Case { const char* name; const char* kind; std::vector<std::string> layers; };
    for (const auto& c :
         {Case{"shop-9.png", "", {kPersonPlaceholder, kRing, "caches/shop-9.png 100x125 mask 100"}},
          Case{"shop-10.png", "shop", {"assets/shop-icon.png 100x100 mask 100", kRing, kPersonPlaceholder}}}) {
        auto group = avatar("", c.name, 100, c.kind);
        EXPECT_EQ(layers(*group), c.layers) << c.name;
        EXPECT_EQ(topAlpha(*group), 1) << c.name;
    }
    EXPECT_TRUE(h.platform().downloads().empty());
}

TEST_F(AvatarTest, EmptyOrUnusableFileNameKeepsThePlaceholderAndDownloadsNothing) {
    // A real picture has to exist here, so that "../caches/shop-9.png" would lead to a usable file
    // if names with folder parts were accepted.
    cache("shop-9.png", assetBytes("logo.png"));
    struct Case { std::string address; const char* name; };
    for (const auto& c : {Case{kPictures + "a.png", ""}, Case{"", ""}, Case{kPictures + "a.png", "../documents/x.png"},
                          Case{"", "../caches/shop-9.png"}}) {
        std::shared_ptr<engine::Group> group;
        // fileExists throws on an empty name, so createAvatar must not let such an exception out.
        ASSERT_NO_THROW(group = avatar(c.address, c.name)) << c.name;
        h.advance(50);
        EXPECT_EQ(layers(*group), std::vector<std::string>{kPersonPlaceholder}) << "'" << c.name << "'";
    }
    EXPECT_TRUE(h.platform().downloads().empty());
}

TEST_F(AvatarTest, FileThatIsNoPictureLeavesThePlaceholder) {
    // Stands for a server's error page stored under a picture's name, once already in the cache
    // and once arriving by download.
    const std::string page = "<html>404 Not Found</html>";
    cache("shop-5.png", page);
    h.platform().serveDownload(kPictures + "shop-6.png", page, 20);
    for (const char* name : {"shop-5.png", "shop-6.png"}) {
        auto group = avatar(kPictures + name, name);
        h.advance(50);
        // The ring is missing too: it is added only with a picture that can be shown.
        EXPECT_EQ(layers(*group), std::vector<std::string>{kPersonPlaceholder}) << name;
    }
    EXPECT_EQ(h.platform().downloads().size(), 1u) << "shop-5.png was taken from the cache";
}

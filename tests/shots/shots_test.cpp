// Screenshots as plain pixels: what passes as the same shot, what counts as a drawn text, and
// the folders orvani-shots compares and keeps, and whose listed texts it checks.
#include "platform/shots/compare.h"
#include "platform/shots/drawn_text.h"
#include "platform/shots/picture.h"
#include "platform/shots/text_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using shots::Box;
using shots::Picture;
using shots::Rgba;

const Rgba kWhite{255, 255, 255, 255};
const Rgba kBlue{0, 173, 239, 255};
const Rgba kInk{30, 30, 30, 255};

void fill(Picture& p, const Box& b, Rgba c) {
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x) p.at(x, y) = c;
}

// A "text": strokes of ink across a box of the picture, and their anti-aliased edges.
Picture withText(Rgba background, Rgba ink, Box box) {
    Picture p(100, 60, background);
    for (int x = box.left + 2; x + 2 < box.right; x += 6) {
        fill(p, {x, box.top + 3, x + 2, box.bottom - 3}, ink);
        fill(p, {x + 2, box.top + 3, x + 3, box.bottom - 3}, shots::blend({ink.r, ink.g, ink.b, 128}, background));
    }
    return p;
}

TEST(Compare, AntiAliasingPassesAndAVisibleChangeFails) {
    const Picture golden = withText(kWhite, kInk, {10, 10, 90, 50});
    struct Case {
        const char* what;
        int channelShift;  // added to the red channel of `pixels` pixels
        int pixels;
        bool passes;
    };
    // 6,000 pixels: 0.2 % of them are 12.
    for (const Case& c : {Case{"the same", 0, 0, true}, Case{"every pixel 3 levels off", 3, 6000, true},
                          Case{"11 pixels far off", -200, 11, true}, Case{"12 pixels far off", -200, 12, false},
                          Case{"every pixel 4 levels off", -4, 6000, false}}) {
        Picture now = golden;
        for (int i = 0; i < c.pixels; ++i) {
            Rgba& p = now.pixels[static_cast<size_t>(i) * 7 % now.pixels.size()];
            p.r = static_cast<std::uint8_t>(std::clamp(p.r + c.channelShift, 0, 255));
            if (c.channelShift == 3 && p.r == golden.pixels[static_cast<size_t>(i) * 7 % now.pixels.size()].r) p.r -= 3;
        }
        const shots::Comparison result = shots::compare(golden, now);
        EXPECT_EQ(result.passes, c.passes) << c.what << ": " << result.describe();
    }
    Picture smaller(100, 59, kWhite);
    EXPECT_FALSE(shots::compare(golden, smaller).passes);
    EXPECT_FALSE(shots::compare(golden, smaller).sameSize);
}

TEST(Compare, TheDiffShowsWhereTheShotChangedAndTheSideBySideHoldsAllThree) {
    const Picture golden(40, 30, kWhite);
    Picture now = golden;
    fill(now, {20, 10, 25, 12}, kInk);
    const shots::Comparison c = shots::compare(golden, now);
    EXPECT_EQ(c.differing, 10);
    EXPECT_EQ(c.changed.describe(), "20,10 5x2");
    const Picture diff = shots::diffPicture(golden, now);
    EXPECT_EQ(diff.at(22, 11), (Rgba{255, 0, 0, 255}));
    EXPECT_NE(diff.at(2, 2), (Rgba{255, 0, 0, 255}));
    const Picture side = shots::sideBySide({&golden, &now, &diff});
    EXPECT_GT(side.width, 3 * 40);
    EXPECT_GT(side.height, 30);
}

TEST(Png, WritesAndReadsTheSamePixels) {
    const fs::path file = fs::path(testing::TempDir()) / "shots-roundtrip.png";
    Picture opaque = withText(kBlue, kWhite, {5, 5, 60, 40});
    Picture translucent = opaque;
    translucent.at(3, 3) = {10, 20, 30, 40};
    for (const Picture* p : {&opaque, &translucent}) {
        ASSERT_EQ(shots::writePng(file, *p), "");
        std::string error;
        const auto back = shots::readPng(file, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, p->width);
        EXPECT_TRUE(back->pixels == p->pixels);
    }
    std::ofstream(file) << "no picture";
    std::string error;
    EXPECT_FALSE(shots::readPng(file, error));
    EXPECT_NE(error, "");
}

TEST(DrawnText, InkOfTheTextsColourOverItsBackgroundCounts) {
    const Box box{10, 10, 90, 50};
    struct Case {
        const char* what;
        Picture shot;
        Rgba colour;
        std::vector<Rgba> veils;
        bool drawn;
    };
    const Rgba translucentInk{30, 30, 30, 128};
    const Case cases[] = {
        {"drawn", withText(kWhite, kInk, box), kInk, {}, true},
        {"white on blue", withText(kBlue, kWhite, box), kWhite, {}, true},
        {"not drawn: the background alone", Picture(100, 60, kBlue), kWhite, {}, false},
        {"drawn in another colour", withText(kWhite, {200, 0, 0, 255}, box), kInk, {}, false},
        {"white on white", withText(kWhite, kWhite, box), kWhite, {}, false},
        {"half transparent", withText(kWhite, shots::blend(translucentInk, kWhite), box), translucentInk, {}, true},
        {"under a dimming layer", withText(shots::blend({0, 0, 0, 90}, kWhite), shots::blend({0, 0, 0, 90}, kBlue), box),
         kBlue, {{0, 0, 0, 90}}, true},
    };
    for (const Case& c : cases) {
        const auto why = shots::checkDrawn(c.shot, {"text \"ทดสอบ\"", box, c.colour, c.veils});
        EXPECT_EQ(!why, c.drawn) << c.what << ": " << why.value_or("drawn");
        if (why) {
            EXPECT_NE(why->find("text \"ทดสอบ\" at 10,10 80x40"), std::string::npos) << *why;
        }
    }
}

TEST(DrawnText, ABoldTextThatCoversMostOfItsBoxOverAPictureIsDrawn) {
    // The picture behind: stripes of two colours; the text's ink over three fifths of the box.
    Picture shot(100, 60, kBlue);
    for (int y = 0; y < 60; y += 4) fill(shot, {0, y, 100, y + 2}, {90, 60, 40, 255});
    for (int x = 10; x < 90; x += 5) fill(shot, {x, 10, x + 3, 50}, kWhite);
    EXPECT_FALSE(shots::checkDrawn(shot, {"text \"แนะนำ\"", {10, 10, 90, 50}, kWhite, {}}));
}

// Runs orvani-shots with the arguments; its exit status.
int shotsTool(const std::string& arguments) {
    const int status = std::system((std::string(ORVANI_SHOTS_TOOL) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShotsTool, KeepsShotsAsGoldensAndComparesAFolderWithThem) {
    const fs::path root = fs::path(testing::TempDir()) / "shots-tool";
    fs::remove_all(root);
    const fs::path shots = root / "shots", goldens = root / "goldens";
    fs::create_directories(shots);
    const Picture first = withText(kWhite, kInk, {10, 10, 90, 50});
    const Picture second = withText(kBlue, kWhite, {10, 10, 90, 50});
    ASSERT_EQ(shots::writePng(shots / "01-first.png", first), "");
    ASSERT_EQ(shots::writePng(shots / "02-second.png", second), "");
    std::ofstream(shots / "index.html") << "<div class=\"shots\">\n<figure><a href=\"02-second.png\"><img src=\"02-second.png\" alt=\"02-second.png\"></a>\n</figure></div>\n";

    ASSERT_EQ(shotsTool("keep " + shots.string() + " " + goldens.string()), 0);
    EXPECT_TRUE(fs::exists(goldens / "01-first.png"));
    EXPECT_EQ(shotsTool("compare " + goldens.string() + " " + shots.string()), 0);
    EXPECT_FALSE(fs::exists(shots / "02-second.diff.png"));

    // One shot changes where the agent would see it: it fails, with its pictures beside it and
    // a link on the contact sheet; a wider tolerance lets it pass.
    Picture changed = second;
    fill(changed, {40, 0, 60, 10}, kInk);
    ASSERT_EQ(shots::writePng(shots / "02-second.png", changed), "");
    EXPECT_EQ(shotsTool("compare " + goldens.string() + " " + shots.string()), 1);
    EXPECT_TRUE(fs::exists(shots / "02-second.diff.png"));
    EXPECT_TRUE(fs::exists(shots / "02-second.side.png"));
    EXPECT_FALSE(fs::exists(shots / "01-first.diff.png"));
    std::stringstream sheet;
    sheet << std::ifstream(shots / "index.html").rdbuf();
    EXPECT_NE(sheet.str().find("href=\"02-second.side.png\""), std::string::npos) << sheet.str();
    EXPECT_EQ(shotsTool("compare --share 5 " + goldens.string() + " " + shots.string()), 0);

    // A golden whose shot the tour no longer takes fails too; keeping removes it.
    fs::remove(shots / "01-first.png");
    EXPECT_EQ(shotsTool("compare " + goldens.string() + " " + shots.string()), 1);
    ASSERT_EQ(shotsTool("keep " + shots.string() + " " + goldens.string()), 0);
    EXPECT_FALSE(fs::exists(goldens / "01-first.png"));
    EXPECT_FALSE(fs::exists(goldens / "02-second.side.png"));

    EXPECT_EQ(shotsTool("compare --channel x a b"), 2);
    EXPECT_EQ(shotsTool("drawn a b"), 2);
    EXPECT_EQ(shotsTool("frobnicate a b"), 2);
    EXPECT_EQ(shotsTool("--help"), 0);
}

TEST(TextList, ReadsBackWhatItWroteAndRefusesWhatIsNoList) {
    const std::vector<shots::DrawnText> texts{{"text \"บันทึก\"", {1, 2, 30, 40}, {51, 51, 51, 204}, {{0, 0, 0, 90}}},
                                              {"field #1 (\"secret\")", {}, kInk, {}}};
    std::string error;
    const auto read = shots::textsFromJson(shots::textsToJson(texts), error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].what, texts[0].what);
    EXPECT_EQ((*read)[0].box.describe(), "1,2 29x38");
    EXPECT_EQ((*read)[0].colour, texts[0].colour);
    EXPECT_EQ((*read)[0].veils, texts[0].veils);
    EXPECT_TRUE((*read)[1].box.empty());
    for (const char* bad : {"", "{}", "[{\"what\": \"x\"}]", "[{\"what\": \"x\", \"box\": [1, 2, 3], \"colour\": [0, 0, 0, 255]}]",
                            "[{\"what\": \"x\", \"box\": [1, 2, 3, 4], \"colour\": [0, 0, 300, 255]}]"}) {
        EXPECT_FALSE(shots::textsFromJson(bad, error)) << bad;
    }
}

TEST(ShotsTool, ChecksTheTextsThatATourListedBesideItsShots) {
    const fs::path shots = fs::path(testing::TempDir()) / "shots-drawn";
    fs::remove_all(shots);
    fs::create_directories(shots);
    const Box box{10, 10, 90, 50};
    ASSERT_EQ(shots::writePng(shots / "01-text.png", withText(kWhite, kInk, box)), "");
    const auto list = [&](const std::vector<shots::DrawnText>& texts) {
        std::ofstream(shots / "01-text.texts.json") << shots::textsToJson(texts);
    };
    list({{"text \"ทดสอบ\"", box, kInk, {}}});
    EXPECT_EQ(shotsTool("drawn " + shots.string()), 0);
    // Listed in another colour than drawn; outside the screen; a list without its shot.
    list({{"text \"ทดสอบ\"", box, kInk, {}}, {"text \"แดง\"", box, {200, 0, 0, 255}, {}}});
    EXPECT_EQ(shotsTool("drawn " + shots.string()), 1);
    list({{"field #1", {}, kInk, {}}});
    EXPECT_EQ(shotsTool("drawn " + shots.string()), 1);
    list({});
    std::ofstream(shots / "02-gone.texts.json") << "[]";
    EXPECT_EQ(shotsTool("drawn " + shots.string()), 1);
    fs::remove(shots / "02-gone.texts.json");
    EXPECT_EQ(shotsTool("drawn " + shots.string()), 0);
    // A folder without lists is no check at all.
    fs::remove(shots / "01-text.texts.json");
    EXPECT_EQ(shotsTool("drawn " + shots.string()), 1);
}

}  // namespace

#include "platform_fixture.h"

#include "platform/fake/text_metrics.h"

#include <fstream>
#include <stdexcept>

using FakeNative = PlatformFixture;

TEST_F(FakeNative, AnAlertIsAnsweredByTheLabelOfAButtonOfTheNewestOpenAlert) {
    std::vector<std::string> chosen;
    platform.showAlert({"First", "m", {"OK"}}, [&](int i) { chosen.push_back("first " + std::to_string(i)); });
    platform.showAlert({"Second", "m", {"Yes", "No"}}, [&](int i) { chosen.push_back("second " + std::to_string(i)); });
    EXPECT_TRUE(chosen.empty()) << "showing an alert chooses nothing";

    // A label that the newest alert lacks throws and leaves both alerts open, which the two
    // answers below depend on.
    EXPECT_THROW(platform.answerAlert("OK"), std::logic_error) << "OK belongs to the older alert";
    platform.answerAlert("No");
    platform.answerAlert("OK");
    // The callback gets the button's index within its own alert: "No" is 1 of the second, "OK" is
    // 0 of the first.
    EXPECT_EQ(chosen, (std::vector<std::string>{"second 1", "first 0"}));
    EXPECT_THROW(platform.answerAlert("OK"), std::logic_error) << "no alert is open any more";

    ASSERT_EQ(platform.alerts().size(), 2u);
    EXPECT_TRUE(platform.openAlerts().empty());
    EXPECT_EQ(platform.alerts()[1].chosen, 1);
    EXPECT_EQ(platform.lastAlert()->title, "Second");
}

TEST_F(FakeNative, AFailedRemovalGivesItsReasonAndKeepsTheFile) {
    const auto stuck = platform.pathFor("stuck.png", engine::Folder::Caches);
    const auto other = platform.pathFor("other.png", engine::Folder::Caches);
    std::ofstream(stuck) << "x";
    std::ofstream(other) << "x";
    // Set by file name, so "other.png" in the same folder can still be removed.
    platform.failRemoval("stuck.png", "Operation not permitted");
    EXPECT_EQ(platform.removeFile(stuck), "Operation not permitted");
    EXPECT_EQ(platform.removeFile(other), "");
    EXPECT_TRUE(std::filesystem::exists(stuck));
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST_F(FakeNative, TheTemporaryFoldersLastAsLongAsTheirOwner) {
    // Declared outside the block so that the path can be checked after its owner has been
    // destroyed.
    std::filesystem::path root;
    {
        fake::FakePlatform owner;
        root = owner.folders().root();
        EXPECT_TRUE(std::filesystem::is_directory(owner.folderPath(engine::Folder::Documents)));
        EXPECT_TRUE(std::filesystem::is_directory(owner.folderPath(engine::Folder::Caches)));
        EXPECT_TRUE(std::filesystem::exists(owner.pathFor("assets", engine::Folder::Package)));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_TRUE(std::filesystem::exists(fake::checkoutFolder() / "assets")) << "the package is never deleted";
}

TEST(FakeTextMetrics, CodePointsAreHalfTheSizeWideAndThaiMarksTakeNoWidth) {
    struct Case { const char* text; double wrap; double width, height; };
    for (auto c : {Case{"abc", 0, 15, 12}, Case{"", 0, 0, 12}, Case{"a\nbcd", 0, 15, 24},
                   Case{"กี่", 0, 5, 12},         // ก with a vowel and a tone mark above it
                   Case{"สวัสดีครับ", 0, 35, 12},  // 10 code points, 3 of them marks
                   Case{"ab cd", 25, 25, 12}, Case{"ab cde", 25, 25, 24}, Case{"abcdefg", 20, 20, 24},
                   Case{"ดีดีดี", 5, 5, 36}}) {
        engine::TextStyle style;
        style.size = 10;
        style.wrapWidth = c.wrap;
        const engine::Size size = fake::measureText(c.text, style);
        EXPECT_EQ(size.width, c.width) << c.text;
        EXPECT_EQ(size.height, c.height) << c.text;
    }
}

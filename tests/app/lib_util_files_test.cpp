/*
 * Checks the file helpers against a fake platform with real folders: clearing the selected photo
 * from the caches folder, and asking whether a file exists. The first must leave other cached
 * files alone and survive a removal that fails. The second works on plain files in one given
 * folder and refuses an empty name.
 */
#include "app/lib_util/files.h"

#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lib_util = orvani::lib_util;

TEST(ClearPhotoCache, RemovesOnlyThePhotoSelectionFile) {
    // An empty failure text means that removal works. Clearing when there is no photo must pass
    // quietly, and when removal fails the photo stays and the reason is logged.
    struct Case { bool photo; const char* failure; bool photoAfter; };
    for (auto c : {Case{true, "", false}, Case{false, "", false}, Case{true, "Device busy", true}}) {
        fake::FakePlatform platform;
        const auto caches = platform.folderPath(engine::Folder::Caches);
        std::ofstream(caches / "shop-1.png") << "x";
        if (c.photo) std::ofstream(caches / "select-photo.jpg") << "x";
        if (*c.failure) platform.failRemoval("select-photo.jpg", c.failure);
        lib_util::clearPhotoCache(platform);
        EXPECT_EQ(std::filesystem::exists(caches / "select-photo.jpg"), c.photoAfter) << c.photo << c.failure;
        EXPECT_TRUE(std::filesystem::exists(caches / "shop-1.png"));
        EXPECT_EQ(platform.logged("Error removing file: select-photo.jpg:Device busy"), *c.failure != '\0');
    }
}

TEST(FileExistsInCacheOrPackage, NeedsANameAndLooksInTheGivenFolder) {
    fake::FakePlatform platform;
    std::ofstream(platform.folderPath(engine::Folder::Caches) / "select-photo.jpg") << "x";
    EXPECT_TRUE(lib_util::fileExists(platform, "select-photo.jpg", engine::Folder::Caches));
    // Without a folder argument the package is searched, so a file that is only in the caches
    // folder is not found.
    EXPECT_FALSE(lib_util::fileExists(platform, "select-photo.jpg"));
    EXPECT_TRUE(lib_util::fileExists(platform, "assets/ring.png"));
    EXPECT_FALSE(lib_util::fileExists(platform, "assets", engine::Folder::Package)) << "a folder is no file";
    // Caught by hand so that the message can be checked along with the type.
    try {
        lib_util::fileExists(platform, "");
        ADD_FAILURE() << "an empty name must be refused";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "fileName is missing");
    }
}

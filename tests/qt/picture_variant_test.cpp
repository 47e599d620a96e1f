#include "platform/qt/picture_cache.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

TEST(PictureVariant, DoubleSizeFileOnScreensOfTwoPixelsPerPoint) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    for (const char* name : {"logo.png", "logo@2x.png", "ring.png", "mask", "mask@2x"}) std::ofstream(folder / name) << "x";

    struct Case {
        const char* file;
        double pixelsPerPoint;
        const char* drawn;
    };
    for (const Case& c : {Case{"logo.png", 3.375, "logo@2x.png"}, Case{"logo.png", 2, "logo@2x.png"},
                          Case{"logo.png", 1.99, "logo.png"}, Case{"logo.png", 1, "logo.png"},
                          Case{"ring.png", 3.375, "ring.png"},  // no variant on disk
                          Case{"mask", 2, "mask@2x"}}) {
        EXPECT_EQ(qtplatform::pictureVariant(folder / c.file, c.pixelsPerPoint), folder / c.drawn)
            << c.file << " at " << c.pixelsPerPoint;
    }
}

}  // namespace

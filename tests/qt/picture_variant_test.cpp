/*
 * Checks which picture file is chosen for a screen's pixel density, and what the picture cache
 * hands out after a preload. Both tests work on files in a temporary folder that goes away with
 * its QTemporaryDir. The choice of variant needs only file names, while the cache test saves real
 * PNGs, preloads them within a paint and reads them back. It then replaces one on disk and begins
 * another paint, because that is where a changed file is expected to be noticed.
 */
#include "platform/qt/picture_cache.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(PictureVariant, DoubleSizeFileOnScreensOfTwoPixelsPerPoint) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    // The content is no picture, so the choice has to rest on which files exist. ring.png has no
    // @2x partner, and mask has no extension, so its suffix goes at the very end of the name.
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

TEST(PictureCache, PicturesReadSideBySideAreThoseOnDiskAndAReplacedOneIsReadAgain) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 6; ++i) {
        // Width and colour both depend on i, so pictures swapped between files would show: file 2
        // is 12 wide with red 80. The highest red is 200, within a colour's range.
        QImage picture(10 + i, 10, QImage::Format_RGB32);
        picture.fill(QColor(40 * i, 0, 0));
        files.push_back(folder / ("shop" + std::to_string(i) + ".png"));
        ASSERT_TRUE(picture.save(QString::fromStdString(files.back().string())));
    }
    files.push_back(folder / "missing.png");
    files.push_back(files.front());  // twice in one screen

    qtplatform::PictureCache pictures(1);
    pictures.beginPaint();
    pictures.preload(files);
    for (int i = 0; i < 6; ++i) {
        const QImage& read = pictures.picture(files[i]);
        EXPECT_EQ(read.width(), 10 + i) << i;
        EXPECT_EQ(read.pixelColor(0, 0), QColor(40 * i, 0, 0)) << i;
    }
    EXPECT_TRUE(pictures.picture(folder / "missing.png").isNull());

    // Replaced by a download: another size, read again at the next paint.
    QImage replaced(30, 30, QImage::Format_RGB32);
    replaced.fill(Qt::green);
    ASSERT_TRUE(replaced.save(QString::fromStdString(files[2].string())));
    pictures.beginPaint();
    pictures.preload(files);
    // The earlier picture was 12 wide and dark red, so a stale one would fail both checks.
    EXPECT_EQ(pictures.picture(files[2]).width(), 30);
    EXPECT_EQ(pictures.picture(files[2]).pixelColor(0, 0), QColor(Qt::green));
}

}  // namespace

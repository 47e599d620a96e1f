#include "platform/qt/picture_cache.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

TEST(PictureCache, AFileReplacedByOneOfTheSameSizeIsReadAgainByItsTime) {
    QTemporaryDir dir;
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "shop.bmp";
    const auto save = [&file](QColor colour) {
        QImage picture(12, 12, QImage::Format_RGB32);
        picture.fill(colour);
        return picture.save(QString::fromStdString(file.string()), "BMP");
    };
    ASSERT_TRUE(save(Qt::red));
    const auto size = std::filesystem::file_size(file);
    qtplatform::PictureCache pictures(1);
    pictures.beginPaint();
    EXPECT_EQ(pictures.picture(file).pixelColor(0, 0), QColor(Qt::red));

    // A download of another picture of the same dimensions: the same number of bytes, a later time.
    ASSERT_TRUE(save(Qt::green));
    ASSERT_EQ(std::filesystem::file_size(file), size);
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    pictures.beginPaint();
    EXPECT_EQ(pictures.picture(file).pixelColor(0, 0), QColor(Qt::green));
}

// Pictures as drawn, of 4 MB each: eight fill the 32 MB that are kept.
class DrawnPictures : public ::testing::Test {
protected:
    qtplatform::PictureCache pictures{1};
    std::map<qint64, int> made;  // by picture: how often it was made

    QImage draw(qint64 picture, int side = 1024) {
        return pictures.drawn({.picture = picture, .size = QSize(side, side)}, [this, picture, side] {
            ++made[picture];
            QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            return image;
        });
    }
};

TEST(PictureCache, EachPartOfTheKeyOfAPictureAsDrawnMakesAPictureOfItsOwn) {
    using Key = qtplatform::PictureCache::DrawnKey;
    const Key first{.picture = 1, .mask = 2, .size = QSize(40, 30), .maskRect = QRectF(1.5, 2.5, 30, 20)};
    std::vector<Key> keys{first};
    for (const auto& change : std::vector<std::function<void(Key&)>>{
             [](Key& k) { k.picture = 3; }, [](Key& k) { k.mask = 4; }, [](Key& k) { k.size.setWidth(41); },
             [](Key& k) { k.size.setHeight(31); }, [](Key& k) { k.maskRect.moveLeft(2); },
             [](Key& k) { k.maskRect.moveTop(3); }, [](Key& k) { k.maskRect.setWidth(31); },
             [](Key& k) { k.maskRect.setHeight(21); }}) {
        keys.push_back(first);
        change(keys.back());
    }
    qtplatform::PictureCache pictures(1);
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const QImage drawn = pictures.drawn(keys[i], [i] {
                QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
                image.fill(QColor(static_cast<int>(i) * 20, 0, 0));
                return image;
            });
            EXPECT_EQ(drawn.pixelColor(0, 0), QColor(static_cast<int>(i) * 20, 0, 0)) << "key " << i << ", round " << round;
        }
}

TEST_F(DrawnPictures, TheLeastRecentlyDrawnGoesFirst) {
    for (qint64 picture = 1; picture <= 8; ++picture) draw(picture);
    draw(1);  // drawn again: now the most recent
    EXPECT_EQ(made[1], 1) << "kept";
    draw(9);  // over the budget: the least recently drawn goes, picture 2
    for (qint64 picture : {1, 3, 4, 5, 6, 7, 8, 9}) {
        draw(picture);
        EXPECT_EQ(made[picture], 1) << picture << " kept";
    }
    draw(2);
    EXPECT_EQ(made[2], 2) << "made again";
}

TEST_F(DrawnPictures, OneTooLargeToKeepIsMadeEachTimeAndPushesNoneOut) {
    for (qint64 picture = 1; picture <= 6; ++picture) draw(picture);
    for (int time = 0; time < 2; ++time) draw(100, 1600);  // 10 MB, over a quarter of the budget
    EXPECT_EQ(made[100], 2);
    for (qint64 picture = 1; picture <= 6; ++picture) {
        draw(picture);
        EXPECT_EQ(made[picture], 1) << picture << " kept";
    }
}

}  // namespace

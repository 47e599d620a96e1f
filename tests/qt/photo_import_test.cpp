// A chosen picture made into the phone-sized JPEG: the way up that its EXIF orientation says,
// no longer than 1280 pixels on either side; and what is no usable picture refused with its
// reason, the huge one from its header alone.
#include "platform/qt/photo_import.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

namespace {

using qtplatform::importPhoto;

// The tests write a source into a temporary folder, run importPhoto on it and judge the target
// file it leaves. Pictures that are red on one half and blue on the other show by two sampled
// colours which way they were turned, and the size shows how they were scaled. Refusals are judged
// by the reason text and by what is at the target afterwards. Each case makes a Folder of its own,
// so a JPEG from one case cannot pass for the result of the next.
struct Folder {
    std::filesystem::path path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

// The JPEG as the app would read it: its format and pixels.
QImage readJpeg(const std::filesystem::path& file) {
    // QImageReader does not apply an orientation tag unless told to, so the pixels themselves must
    // already stand the right way up.
    QImageReader reader(QString::fromStdString(file.string()));
    EXPECT_EQ(reader.format(), "jpeg");
    return reader.read();
}

TEST(PhotoImport, TheJpegStandsAsTheOrientationSaysAndFitsInto1280) {
    enum Side { Top, Left };
    struct Case {
        PictureFormat format;
        int width, height, orientation;
        QSize size;
        Side redAt;  // where the source's left half ends up
    };
    // Orientation 6 is a quarter turn: 2000 x 1000 becomes 1000 x 2000, and 1280 / 2000 = 0.64
    // brings it to 640 x 1280. For 1000 x 3000 the width comes to 426.7, rounded to 427. The 40 x
    // 20 picture is turned but not enlarged.
    for (const Case& c : {
             Case{PictureFormat::Png, 2000, 1000, 6, {640, 1280}, Top},
             Case{PictureFormat::Jpeg, 2000, 1000, 6, {640, 1280}, Top},
             Case{PictureFormat::Png, 2000, 1000, 1, {1280, 640}, Left},
             Case{PictureFormat::Png, 2000, 1000, 0, {1280, 640}, Left},
             Case{PictureFormat::Png, 1000, 3000, 0, {427, 1280}, Left},
             Case{PictureFormat::Png, 40, 20, 6, {20, 40}, Top},
             Case{PictureFormat::Jpeg, 400, 200, 0, {400, 200}, Left},
         }) {
        Folder folder;
        const auto source = folder.path(c.format == PictureFormat::Png ? "photo.png" : "photo.jpg");
        ASSERT_TRUE(writeFile(QString::fromStdString(source), halvesPicture(c.format, c.width, c.height, c.orientation)));
        const auto target = folder.path("select-photo.jpg");

        const auto result = importPhoto(source, target);
        const std::string what = source.filename().string() + " " + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + " orientation " + std::to_string(c.orientation);
        ASSERT_TRUE(result.ok) << what << ": " << result.why;
        const QImage jpeg = readJpeg(target);
        EXPECT_EQ(jpeg.size(), c.size) << what;
        const int w = jpeg.width(), h = jpeg.height();
        // The samples lie in the middle of each half, well away from the seam, where scaling and
        // JPEG compression mix the two colours.
        const QRgb first = c.redAt == Top ? jpeg.pixel(w / 2, h / 4) : jpeg.pixel(w / 4, h / 2);
        const QRgb second = c.redAt == Top ? jpeg.pixel(w / 2, h * 3 / 4) : jpeg.pixel(w * 3 / 4, h / 2);
        EXPECT_TRUE(isRed(first)) << what << ": " << std::hex << first;
        EXPECT_TRUE(isBlue(second)) << what << ": " << std::hex << second;
    }
}

TEST(PhotoImport, TheOtherOrientationsOfAPng) {
    // Two squares side by side, red then blue: each orientation puts red in its own corner.
    struct Case {
        int orientation;
        QSize size;
        QPoint red;
    };
    // Sizes and corners are counted in squares of 32 pixels. Orientation 8 expects {1, 2}, which
    // is 32 x 64, with red in square {0, 1}, so the pixel looked at is (16, 48). Orientations 1
    // and 6 are in the test above.
    for (const Case& c : {Case{2, {2, 1}, {1, 0}}, Case{3, {2, 1}, {1, 0}}, Case{4, {2, 1}, {0, 0}},
                          Case{5, {1, 2}, {0, 0}}, Case{7, {1, 2}, {0, 1}}, Case{8, {1, 2}, {0, 1}}}) {
        Folder folder;
        const auto source = folder.path("photo.png");
        ASSERT_TRUE(writeFile(QString::fromStdString(source), halvesPicture(PictureFormat::Png, 64, 32, c.orientation)));
        const auto target = folder.path("select-photo.jpg");
        ASSERT_TRUE(importPhoto(source, target).ok) << c.orientation;
        const QImage jpeg = readJpeg(target);
        ASSERT_EQ(jpeg.size(), c.size * 32) << c.orientation;
        const QPoint centreOfRed = c.red * 32 + QPoint(16, 16);
        EXPECT_TRUE(isRed(jpeg.pixel(centreOfRed))) << c.orientation;
    }
}

TEST(PhotoImport, ATransparentPictureIsOnWhite) {
    Folder folder;
    // JPEG has no alpha, and Qt::transparent is black with alpha 0, so merely dropping the alpha
    // would give a black picture.
    QImage clear(50, 50, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(folder.dir.filePath("clear.png")));
    ASSERT_TRUE(importPhoto(folder.path("clear.png"), folder.path("select-photo.jpg")).ok);
    const QRgb pixel = readJpeg(folder.path("select-photo.jpg")).pixel(25, 25);
    // Pure white sums to 765; a limit of 750 leaves room for small losses in the compression.
    EXPECT_GT(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 3 * 250);
}

TEST(PhotoImport, WhatIsNoUsablePictureIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* why;
    };
    QByteArray truncated = halvesPicture(PictureFormat::Png, 100, 100, 0);
    // The start of the file survives, so it is still recognised as a PNG and fails only when its
    // pixels are decoded.
    truncated.truncate(truncated.size() * 2 / 3);
    // wide.png is just 101 pixels high but holds 101 million pixels, so looking at the shorter
    // side alone would not catch it.
    for (const Case& c : {
             Case{"notes.jpg", "shopping list: rice, fish sauce\n", "no picture"},
             Case{"empty.png", "", "empty"},
             Case{"huge.png", pngHeaderOnly(20000, 20000), "too large (20000 x 20000 pixels)"},
             Case{"wide.png", pngHeaderOnly(1000000, 101), "too large"},
             Case{"cut.png", truncated, "cannot be decoded"},
             Case{"missing.png", {}, "cannot read"},
         }) {
        Folder folder;
        // missing.png has the same empty bytes as empty.png; leaving it unwritten is what makes
        // the expected reason differ.
        if (std::string(c.name) != "missing.png") {
            ASSERT_TRUE(writeFile(folder.dir.filePath(c.name), c.bytes));
        }
        const auto target = folder.path("select-photo.jpg");
        QElapsedTimer clock;
        // Started after the source is written, so the limit below covers the import and not the
        // making of the test file.
        clock.start();
        const auto result = importPhoto(folder.path(c.name), target);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.why.find(c.why), std::string::npos) << c.name << ": " << result.why;
        EXPECT_FALSE(std::filesystem::exists(target)) << c.name;
        // 400 million pixels decoded would take seconds and 1.6 GB.
        EXPECT_LT(clock.elapsed(), 500) << c.name;
    }
}

TEST(PhotoImport, ARefusedPictureLeavesTheFormerFileWhole) {
    Folder folder;
    const auto target = folder.path("select-photo.jpg");
    // The former content need not be a picture: it is compared byte for byte, so a target merely
    // opened and emptied before the refusal would show.
    ASSERT_TRUE(writeFile(QString::fromStdString(target.string()), "earlier choice"));
    ASSERT_TRUE(writeFile(folder.dir.filePath("notes.txt"), "no picture"));
    EXPECT_FALSE(importPhoto(folder.path("notes.txt"), target).ok);
    QFile kept(QString::fromStdString(target.string()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "earlier choice");
}

}  // namespace

// The quickly read PNG files of the first frame hold the very pixels they were written from,
// translucent ones included.
#include "tools/quick_png.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

namespace {

// Every alpha level over colours that differ in each channel, so that a swapped channel or
// alpha taken as premultiplied shows.
QImage translucentRamp() {
    QImage image(256, 3, QImage::Format_ARGB32);
    for (int x = 0; x < 256; ++x) {
        image.setPixelColor(x, 0, QColor(255 - x, x, 40, x));
        image.setPixelColor(x, 1, QColor(10, 200, x, 255 - x));
        image.setPixelColor(x, 2, QColor(x, 90, 255 - x, 255));
    }
    return image;
}

TEST(QuickPng, ReadsBackAsTheSamePixelsWhateverTheFormatWrittenFrom) {
    const QTemporaryDir dir;
    const QImage original = translucentRamp();
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        const QString file = dir.filePath(QStringLiteral("ramp-%1.png").arg(format));
        ASSERT_TRUE(assetgen::saveQuickPng(original.convertToFormat(format), file));
        const QImage read(file);
        ASSERT_FALSE(read.isNull()) << format;
        ASSERT_EQ(read.size(), original.size());
        EXPECT_TRUE(read.hasAlphaChannel());
        // A premultiplied start loses what no 8-bit premultiplied value holds: compare as it does.
        const QImage expected = original.convertToFormat(format).convertToFormat(QImage::Format_RGBA8888);
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGBA8888), expected) << format;
    }
}

TEST(QuickPng, ReportsAFileThatCannotBeWritten) {
    const QTemporaryDir dir;
    EXPECT_FALSE(assetgen::saveQuickPng(translucentRamp(), dir.filePath(QStringLiteral("missing/ramp.png"))));
}

}  // namespace

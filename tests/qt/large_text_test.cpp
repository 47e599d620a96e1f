// Texts of every size on screens of every density are drawn, in this program's own start-up
// order: the glyph settings are made before the application object, as orvani-agent makes
// them, and the test's environment asks Qt for glyph pictures up to 256 pixels, more than its
// font engine makes (64). Each drawing is held against the glyphs' outlines filled by hand.
#include "platform/qt/text_layout.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QRawFont>
#include <QTextLine>

#include <cmath>
#include <string>

namespace {

const QColor kInk(20, 40, 200);

// Pixels of a white picture that the ink has made more than half dark.
int inkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qBlue(image.pixel(x, y)) > 120 && qRed(image.pixel(x, y)) < 140) ++n;
    return n;
}

QImage whitePicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The text's glyphs filled as outlines at `scale` device pixels a point: what any drawing of it
// must come near.
QImage filledByHand(const qtplatform::LaidOutText& text, double scale, QSize size) {
    QImage image = whitePicture(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    for (const QGlyphRun& run : text.layout->glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            p.fillPath(run.rawFont().pathForGlyph(glyphs[i]).translated(positions[i]), kInk);
    }
    return image;
}

struct Case {
    std::string text;
    engine::TextStyle style;
};

// A navigation-bar title, the keypad's digits, the upload's progress, body text.
const Case kCases[] = {
    {"กำหนดตำแหน่งร้าน", {engine::Font::systemBold(), 20}},
    {"1 2 3 4 5 6 7 8 9 0", {engine::Font::system(), 24}},
    {"Uploading 42%", {engine::Font::systemBold(), 20}},
    {"ร้านค้าของฉัน 053222333", {engine::Font::system(), 16}},
};

// Device pixels a point: phones of 640, 1080 and 1440 pixels across, and beyond.
constexpr double kScales[] = {2, 3.375, 4.5, 8};

TEST(LargeText, EveryCanvasTextIsDrawnAtEverySizeAndScale) {
    for (const Case& c : kCases)
        for (const double scale : kScales) {
            const qtplatform::LaidOutText text = qtplatform::layOutText(c.text, c.style);
            const QSize size(std::ceil(text.size.width() * scale) + 4, std::ceil(text.size.height() * scale) + 4);
            const int expected = inkPixels(filledByHand(text, scale, size));
            ASSERT_GT(expected, 100);
            // Twice: the second drawing may come from what the first one kept.
            for (int time = 0; time < 2; ++time) {
                QImage image = whitePicture(size);
                QPainter p(&image);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                p.scale(scale, scale);
                p.setPen(kInk);
                qtplatform::drawLaidOut(p, text, {0, 0});
                p.end();
                EXPECT_NEAR(inkPixels(image), expected, expected * 0.1)
                    << c.text << " at " << c.style.size << " points, " << scale << " pixels a point";
            }
        }
}

TEST(LargeText, EveryNativeFieldTextIsDrawnAtEverySize) {
    for (const Case& c : kCases)
        for (const double scale : kScales) {
            // A field's font is in device pixels, without a transform (as the native fields set it).
            const int pixels = static_cast<int>(std::lround(c.style.size * scale));
            QLineEdit edit;
            QFont font(qtplatform::systemFontFamily());
            font.setPixelSize(pixels);
            font.setBold(c.style.font.bold);
            edit.setFont(font);
            edit.setFrame(false);
            QPalette palette = edit.palette();
            palette.setColor(QPalette::Text, kInk);
            palette.setColor(QPalette::Base, Qt::white);
            edit.setPalette(palette);
            edit.setText(QString::fromStdString(c.text));
            edit.resize(edit.fontMetrics().horizontalAdvance(edit.text()) + 40, pixels * 2);
            QImage image = whitePicture(edit.size());
            edit.render(&image);
            EXPECT_GT(inkPixels(image), pixels * pixels / 4)
                << c.text << " in a field at " << pixels << " pixels";
        }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtplatform::keepGlyphPicturesWithinFontEngine();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

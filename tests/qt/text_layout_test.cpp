// Thai texts: measured as they are painted, and wrapped between words although Thai writes no
// spaces between them.
#include "platform/qt/text_layout.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace {

using qtplatform::layOutText;
using qtplatform::measureText;

// A Thai sentence without a single space, full of vowels and tone marks above and below.
const std::string kSentence = "กรุณากรอกหมายเลขโทรศัพท์มือถือและรหัสผ่านสี่หลักเพื่อเข้าสู่ระบบของตัวแทนขายร้านค้าที่ได้รับอนุมัติแล้ว";

bool isThaiMark(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0E31 || (u >= 0x0E34 && u <= 0x0E3A) || (u >= 0x0E47 && u <= 0x0E4E);
}

TEST(TextLayout, ThaiTextHasASizeThatGrowsWithTheFont) {
    const engine::Size small = measureText("เข้าสู่ระบบ", {engine::Font::system(), 14});
    const engine::Size large = measureText("เข้าสู่ระบบ", {engine::Font::system(), 28});
    EXPECT_GT(small.width, 0);
    EXPECT_GT(small.height, 0);
    EXPECT_NEAR(large.width / small.width, 2, 0.1);
    EXPECT_NEAR(large.height / small.height, 2, 0.1);
    const engine::Size bold = measureText("เข้าสู่ระบบ", {engine::Font::systemBold(), 14});
    EXPECT_GE(bold.width, small.width);
}

TEST(TextLayout, WrappedThaiBreaksBetweenWordsWithinTheWidth) {
    const engine::TextStyle oneLine{engine::Font::system(), 14};
    const engine::TextStyle wrapped{engine::Font::system(), 14, 120};
    const engine::Size line = measureText(kSentence, oneLine);
    const engine::Size box = measureText(kSentence, wrapped);
    ASSERT_GT(line.width, 3 * 120);
    EXPECT_EQ(box.width, 120);
    EXPECT_GT(box.height, 3 * measureText("ก", oneLine).height);

    const auto laid = layOutText(kSentence, wrapped);
    ASSERT_GE(laid.layout->lineCount(), 4);
    const QString text = laid.layout->text();
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
        const QTextLine l = laid.layout->lineAt(i);
        EXPECT_LE(l.naturalTextWidth(), 120 + 1e-6) << "line " << i;
        // A vowel or tone mark never starts a line: it belongs to the consonant before it.
        EXPECT_FALSE(isThaiMark(text.at(l.textStart()))) << "line " << i;
    }
    EXPECT_DOUBLE_EQ(laid.size.height(), box.height);
}

// A shop name that needs two lines gets them; where a third would be needed, the second ends
// in "…"; a file name kept to one line ends in "…" where it is cut. What fits is never cut.
TEST(TextLayout, AMaximumOfLinesCutsTheLastLineWithAnEllipsis) {
    const std::string fileName = "p" + std::string(64, '7') + ".jpg";
    struct Case {
        const char* what;
        std::string text;
        engine::TextStyle style;
        int lines;
        bool cut;
    };
    for (const Case& c : {Case{"a long name", kSentence, {engine::Font::systemBold(), 16, 200, engine::Align::Left, 2}, 2, true},
                          Case{"a name of two lines", "ร้านข้าวมันไก่ป้านิดสาขาเชียงใหม่",
                               {engine::Font::systemBold(), 16, 200, engine::Align::Left, 2}, 2, false},
                          Case{"a short name", "ร้านข้าวมันไก่", {engine::Font::systemBold(), 16, 200, engine::Align::Left, 2}, 1, false},
                          Case{"a file name", fileName, {engine::Font::system(), 14, 200, engine::Align::Left, 1}, 1, true},
                          Case{"lines of their own", "บรรทัดแรก\nบรรทัดที่สอง\nบรรทัดที่สาม",
                               {engine::Font::system(), 14, 200, engine::Align::Left, 2}, 2, true}}) {
        const qtplatform::LaidOutText laid = layOutText(c.text, c.style);
        EXPECT_EQ(laid.layout->lineCount(), c.lines) << c.what;
        const QString shown = laid.layout->text();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << c.what << ": " << shown.toStdString();
        EXPECT_EQ(shown == QString::fromStdString(c.text).replace('\n', QChar::LineSeparator), !c.cut) << c.what;
        for (int i = 0; i < laid.layout->lineCount(); ++i)
            EXPECT_LE(laid.layout->lineAt(i).naturalTextWidth(), c.style.wrapWidth + 0.5) << c.what << ", line " << i;
        const double lineHeight = layOutText("ก", {c.style.font, c.style.size}).size.height();
        EXPECT_NEAR(measureText(c.text, c.style).height, c.lines * lineHeight, 0.5) << c.what;
    }
}

TEST(TextLayout, AlignmentPlacesLinesInsideTheBox) {
    struct Case {
        engine::Align align;
        double left;  // the short line's left edge, as a share of the room it leaves
    };
    for (const Case& c : {Case{engine::Align::Left, 0}, Case{engine::Align::Center, 0.5}, Case{engine::Align::Right, 1}}) {
        const auto laid = layOutText("บาท", {engine::Font::system(), 14, 200, c.align});
        const QTextLine line = laid.layout->lineAt(0);
        EXPECT_NEAR(line.position().x(), (200 - line.naturalTextWidth()) * c.left, 0.02);
    }
}

TEST(TextLayout, LineBreaksInATextMakeLines) {
    const engine::TextStyle style{engine::Font::system(), 14};
    const engine::Size one = measureText("ยอดค้างชำระ", style);
    const engine::Size two = measureText("ยอดค้างชำระ\nยอดค้างชำระ", style);
    EXPECT_NEAR(two.width, one.width, 1e-6);
    EXPECT_NEAR(two.height, 2 * one.height, 1e-6);
}

}  // namespace

namespace {

constexpr double kSquash = 0.9997;  // a vertical scale a hair off the horizontal one

// The text drawn at `at` on a white picture, by Qt itself or through drawLaidOut.
QImage drawn(const qtplatform::LaidOutText& text, QPointF at, double scale, bool ourselves) {
    QImage image(700, 360, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setTransform(QTransform::fromScale(scale, scale * kSquash));
    p.setPen(QColor(20, 40, 200));
    if (ourselves)
        qtplatform::drawLaidOut(p, text, at);
    else
        text.layout->draw(&p, at);
    return image;
}

// The largest difference of a colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

}  // namespace

TEST(TextLayout, LargeTextsDrawnFromPicturesHaveQtsOwnPixelsAtTheNearestDevicePixel) {
    struct Case {
        std::string text;
        engine::TextStyle style;
        double scale;
    };
    // Too large for Qt's glyph pictures (a title on a phone of 3.375 pixels a point), and small
    // enough for them; Thai with stacked marks, Latin from another font, both mixed, wrapped.
    for (const Case& c : {Case{"เปลี่ยนรหัสผ่าน", {engine::Font::systemBold(), 22}, 3.375},
                          Case{"Orvani", {engine::Font::system(), 60}, 1.5},
                          Case{"ยอดขาย 1,250.75 บาท", {engine::Font::system(), 30, 0, engine::Align::Right}, 2.5},
                          Case{kSentence, {engine::Font::system(), 20, 150, engine::Align::Center}, 3.375},
                          Case{"ร้านค้าของฉัน", {engine::Font::system(), 12}, 3.375}}) {
        const qtplatform::LaidOutText text = layOutText(c.text, c.style);
        // Twice at each place: the picture is made by the first drawing and copied by the next.
        // The places are whole device pixels but for the hair of the vertical scale, which the
        // picture rounds away (a few levels of a channel at an edge); a text a pixel off or
        // missing differs by hundreds.
        for (const QPointF at : {QPointF(8, 16), QPointF(8, 16), QPointF(-8, 8), QPointF(0, 0)}) {
            EXPECT_LE(largestDifference(drawn(text, at, c.scale, true), drawn(text, at, c.scale, false)), 12)
                << c.text << " at " << at.x() << "," << at.y();
        }
    }
}

/*
 * Paints two made-up pictures, a shop front and a sample ID card, and writes a picture as a JPEG,
 * on request near a wanted size. Both painters draw in a fixed design space that is scaled to the
 * asked size, then add noise to the finished pixels. The noise matters to the size search, since
 * it compresses badly and so makes the files larger at the same quality.
 */
#include "pictures.h"

#include <QBuffer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <random>

namespace bench {

namespace {

// Used as it is when no size is wanted, and otherwise the first candidate that the search has to
// beat.
constexpr int kDefaultQuality = 90;

// Adds noise of up to ±grain to every channel of every pixel, the same on every run.
void addGrain(QImage& picture, int grain) {
    if (grain <= 0) return;
    // The fixed seed is what makes the noise repeat from run to run.
    std::minstd_rand random(12345);
    std::uniform_int_distribution<int> noise(-grain, grain);
    for (int y = 0; y < picture.height(); ++y) {
        // Reading a row as QRgb needs 32 bits a pixel, which Format_RGB32 gives in both painters.
        auto* pixel = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Clamping keeps a channel from wrapping round: with a grain of 18, 250 + 18 stays at
            // 255 and 5 - 18 at 0.
            const auto channel = [&](int value) { return std::clamp(value + noise(random), 0, 255); };
            pixel[x] = qRgb(channel(qRed(pixel[x])), channel(qGreen(pixel[x])), channel(qBlue(pixel[x])));
        }
    }
}

// Encodes into memory, so that the search can compare sizes without touching the file.
QByteArray encode(const QImage& picture, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", quality);
    return bytes;
}

}  // namespace

QImage shopFront(int width, int height, int grain) {
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything below is in units of 400 × 300, fonts included: at 4000 × 3000 one unit is 10
    // pixels. Another aspect ratio stretches the drawing.
    p.scale(width / 400.0, height / 300.0);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(110, 170, 230));
    sky.setColorAt(1, QColor(200, 225, 245));
    p.fillRect(QRectF(0, 0, 400, 120), sky);
    // The neighbours' walls on either side.
    p.fillRect(QRectF(0, 90, 400, 160), QColor(190, 180, 170));
    // A new QImage holds undefined pixels. The sky (0 to 120), the walls (90 to 250) and this band
    // (250 to 300) together cover the full height.
    p.fillRect(QRectF(0, 250, 400, 50), QColor(120, 120, 125));
    p.fillRect(QRectF(40, 60, 320, 190), QColor(235, 220, 190));
    // The awning's stripes.
    for (int i = 0; i < 10; ++i)
        p.fillRect(QRectF(30 + i * 34, 110, 34, 30), i % 2 ? QColor(255, 255, 255) : QColor(0, 150, 80));
    p.fillRect(QRectF(80, 70, 240, 32), QColor(200, 40, 40));
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRectF(80, 70, 240, 32), Qt::AlignCenter, QStringLiteral("ร้านข้าวมันไก่ป้านิด"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 60, 40));
    p.drawRect(QRectF(170, 160, 60, 90));
    p.setBrush(QColor(170, 210, 230));
    p.drawRect(QRectF(70, 160, 80, 60));
    p.drawRect(QRectF(250, 160, 80, 60));
    p.setBrush(QColor(60, 140, 60));
    p.drawEllipse(QRectF(0, 170, 50, 90));
    p.drawEllipse(QRectF(355, 165, 50, 95));
    // The painter has to let go of the image before addGrain writes to its pixels directly.
    p.end();
    addGrain(picture, grain);
    return picture;
}

QImage idCard(int width, int height, int grain) {
    QImage picture(width, height, QImage::Format_RGB32);
    // Gives every pixel a value first, as the rounded card leaves the margin and corners
    // uncovered.
    picture.fill(QColor(250, 250, 250));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width / 856.0, height / 540.0);
    QPainterPath card;
    card.addRoundedRect(QRectF(20, 20, 816, 500), 30, 30);
    QLinearGradient tint(0, 20, 0, 520);
    tint.setColorAt(0, QColor(200, 225, 250));
    tint.setColorAt(1, QColor(235, 245, 255));
    p.fillPath(card, tint);
    QFont font;
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(20, 50, 110));
    p.drawText(QRectF(60, 40, 740, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("บัตรประจำตัวประชาชน"));
    font.setPixelSize(28);
    font.setBold(false);
    // The painter keeps its own copy of the font, so each change to it has to be set again.
    p.setFont(font);
    p.drawText(QRectF(60, 100, 740, 40), Qt::AlignLeft, QStringLiteral("เลขประจำตัว 1 2345 67890 12 1"));
    p.drawText(QRectF(60, 160, 520, 40), Qt::AlignLeft, QStringLiteral("ชื่อ นางนิด ใจงาม"));
    p.drawText(QRectF(60, 210, 520, 40), Qt::AlignLeft, QStringLiteral("เกิดวันที่ 1 ม.ค. 2520"));
    p.drawText(QRectF(60, 260, 520, 80), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("ที่อยู่ 12 ถนนนิมมานเหมินท์ ต.ศรีภูมิ อ.เมืองเชียงใหม่ จ.เชียงใหม่"));
    // The holder's photo: a head and shoulders.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 185, 205));
    p.drawRect(QRectF(610, 170, 190, 230));
    p.setBrush(QColor(110, 125, 150));
    p.drawEllipse(QRectF(660, 200, 90, 100));
    p.drawEllipse(QRectF(630, 300, 150, 160));
    font.setPixelSize(90);
    font.setBold(true);
    p.setFont(font);
    // An alpha of 90 out of 255 lets the card show through the large word for "sample", which is
    // drawn last to lie over the rest.
    p.setPen(QColor(220, 0, 0, 90));
    p.drawText(QRectF(20, 360, 816, 140), Qt::AlignCenter, QStringLiteral("ตัวอย่าง"));
    p.end();
    addGrain(picture, grain);
    return picture;
}

std::optional<std::int64_t> writeJpeg(const QImage& picture, const QString& file, std::optional<std::int64_t> bytes) {
    QByteArray best = encode(picture, kDefaultQuality);
    if (bytes) {
        // The size grows with the quality: halve the range towards the wanted size.
        int low = 1, high = 100;
        // Takes at most seven encodings for the 100 qualities. The first tries 50: if that is too
        // small the next is 75, if not, 25. The nearest result of all is kept, whichever side of
        // the wanted size it is on.
        while (low <= high) {
            const int quality = (low + high) / 2;
            QByteArray encoded = encode(picture, quality);
            if (std::llabs(encoded.size() - *bytes) < std::llabs(best.size() - *bytes)) best = encoded;
            if (encoded.size() < *bytes)
                low = quality + 1;
            else
                high = quality - 1;
        }
    }
    QFile out(file);
    // An empty encoding is caught before the file is opened, so a file already there is not
    // truncated for it.
    if (best.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(best) != best.size()) return std::nullopt;
    return best.size();
}

}  // namespace bench

/*
 * Makes the pictures the tests need, partly with Qt's encoders and partly byte by byte. To carry
 * an orientation, a finished PNG or JPEG gets an EXIF block spliced in behind its opening bytes,
 * so the pixels themselves stay as encoded. The PNG with an unbacked size is put together from the
 * same chunk and big-endian helpers. The remaining helpers write files, judge colours with a
 * margin and compare frames pixel by pixel.
 */
#include "test_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <zlib.h>

namespace {

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian16(quint16 value) {
    QByteArray bytes(2, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A TIFF block with one entry in its first directory: the orientation.
QByteArray exifOrientation(int orientation) {
    // "MM" announces big-endian numbers, and 8 is the offset of the directory, right behind this
    // header. The entry is tag 0x0112, type 3 (16 bits), count 1; its value fills the first half
    // of a four-byte field, hence the zero after it. The last zero says that no directory follows.
    // The explicit length 4 keeps the NUL byte inside the literal.
    return QByteArray("MM\0\x2a", 4) + bigEndian32(8) + bigEndian16(1) + bigEndian16(0x0112) + bigEndian16(3) +
           bigEndian32(1) + bigEndian16(orientation) + bigEndian16(0) + bigEndian32(0);
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray body = type + data;
    // The checksum covers type and data, but the length in front counts the data alone.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size());
    return bigEndian32(data.size()) + body + bigEndian32(static_cast<quint32>(crc));
}

// The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, checksum 4.
constexpr int kPngSignatureAndHeader = 8 + 25;

}  // namespace

QByteArray halvesPicture(PictureFormat format, int width, int height, int orientation) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary painter ends with this statement, so nothing is painting on the image when it
    // is saved.
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format == PictureFormat::Png ? "PNG" : "JPEG", 95);
    if (orientation == 0) return bytes;
    const QByteArray exif = exifOrientation(orientation);
    if (format == PictureFormat::Png) return bytes.insert(kPngSignatureAndHeader, pngChunk("eXIf", exif));
    // An APP1 segment right after the start of image.
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + exif;
    // Offset 2 is just past the start-of-image marker. The segment length counts its own two bytes
    // but not the marker: 6 + 26 + 2 = 34.
    return bytes.insert(2, QByteArray("\xff\xe1", 2) + bigEndian16(app1.size() + 2) + app1);
}

// The header ends with 8 bits per channel and colour type 2, plain RGB. qCompress puts a four-byte
// length before the zlib stream, which PNG has no place for, so mid(4) drops it.
QByteArray pngHeaderOnly(int width, int height) {
    const QByteArray header = bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x02\x00\x00\x00", 5);
    // A few compressed bytes, which stand for far fewer pixels than the header claims.
    const QByteArray data = qCompress(QByteArray(64, '\0')).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) +
           pngChunk("IEND", {});
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }
bool isBlue(QRgb pixel) { return qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60; }

bool writeDiscMask(const QString& path) {
    QImage disc(100, 100, QImage::Format_Grayscale8);
    disc.fill(Qt::black);
    {
        // The inner block ends the painter before the mask is saved.
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(0, 0, 100, 100));
    }
    return disc.save(path);
}

// Goes row by row, so the result is the topmost difference, and the leftmost in that row. Pixels
// are read as 32-bit values over the size of `a`, so both images need such a format and `b` must
// be at least as large.
std::optional<QPoint> firstDifference(const QImage& a, const QImage& b, const QRegion& allowed) {
    for (int y = 0; y < a.height(); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (lineA[x] != lineB[x] && !allowed.contains(QPoint(x, y))) return QPoint(x, y);
    }
    return std::nullopt;
}

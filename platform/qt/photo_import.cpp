#include "photo_import.h"

#include "png_orientation.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace qtplatform {

namespace {

constexpr int kJpegQuality = 90;

PhotoImport refused(std::string why) { return {false, std::move(why)}; }

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// JPEG has no transparency: what shows through is white, as on a page.
QImage flattened(const QImage& image) {
    // JPEG stores no alpha, so only images that have it pay for the extra copy.
    if (!image.hasAlphaChannel()) return image;
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter p(&opaque);
    p.drawImage(0, 0, image);
    return opaque;
}

}  // namespace

PhotoImport importPhoto(const std::filesystem::path& source, const std::filesystem::path& target) {
    const QFileInfo file(qpath(source));
    if (!file.exists() || !file.isFile() || !file.isReadable()) return refused("cannot read the file");
    if (file.size() == 0) return refused("the file is empty");

    QImageReader reader(qpath(source));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return refused("the file is no picture");
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return refused("the picture does not tell its size");
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, more than a 32-bit int holds.
    if (static_cast<std::int64_t>(size.width()) * size.height() > kPhotoMostPixels)
        return refused("the picture is too large (" + std::to_string(size.width()) + " x " +
                       std::to_string(size.height()) + " pixels)");

    // Scaled while decoding where the format allows it (JPEG decodes at an eighth, a quarter...).
    // A quarter turn swaps the sides but keeps the longer one.
    const double scale = std::min(1.0, static_cast<double>(kPhotoLongestSide) / std::max(size.width(), size.height()));
    // 4000 x 3000 gives scale 0.32 and 1280 x 960. For 10000 x 2 the short side rounds to 0, so it
    // is held at 1.
    if (scale < 1)
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                                   std::max(1, static_cast<int>(std::lround(size.height() * scale)))));
    // Where the reader applies the orientation itself, turning again below would turn the picture
    // twice.
    const bool readerTurns = reader.supportsOption(QImageIOHandler::ImageTransformation);
    QImage image = reader.read();
    if (image.isNull()) return refused("the picture cannot be decoded: " + reader.errorString().toStdString());
    if (!readerTurns) {
        if (const auto orientation = pngExifOrientation(source)) image = oriented(std::move(image), *orientation);
    }
    // Checked on the decoded image, so the limit holds whatever size the reader delivered.
    if (std::max(image.width(), image.height()) > kPhotoLongestSide)
        image = image.scaled(kPhotoLongestSide, kPhotoLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves an
    // existing target as it was.
    QSaveFile out(qpath(target));
    if (!out.open(QIODevice::WriteOnly)) return refused("cannot write " + target.string());
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(flattened(image))) {
        out.cancelWriting();
        return refused("cannot write the JPEG: " + writer.errorString().toStdString());
    }
    if (!out.commit()) return refused("cannot write " + target.string());
    return {true, {}};
}

}  // namespace qtplatform

#include "picture_cache.h"

#include <QFileInfo>
#include <QString>

namespace qtplatform {

namespace {

QImage greyAsAlpha(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QImage alpha(grey.size(), QImage::Format_Alpha8);
    for (int y = 0; y < grey.height(); ++y)
        std::copy_n(grey.constScanLine(y), grey.width(), alpha.scanLine(y));
    return alpha;
}

}  // namespace

std::filesystem::path pictureVariant(const std::filesystem::path& file, double pixelsPerPoint) {
    if (pixelsPerPoint < 2) return file;
    std::filesystem::path doubled = file;
    doubled.replace_filename(file.stem().string() + "@2x" + file.extension().string());
    std::error_code error;
    return std::filesystem::is_regular_file(doubled, error) ? doubled : file;
}

const QImage& PictureCache::picture(const std::filesystem::path& file) { return load(pictures_, file, false); }

const QImage& PictureCache::mask(const std::filesystem::path& file) { return load(masks_, file, true); }

const QImage& PictureCache::load(std::map<std::filesystem::path, Entry>& cache, const std::filesystem::path& file,
                                 bool asMask) {
    const std::filesystem::path chosen = pictureVariant(file, pixelsPerPoint_);
    const QFileInfo info(QString::fromStdString(chosen.string()));
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    Entry& entry = cache[file];
    if (entry.chosen != chosen || entry.size != size || entry.modified != modified) {
        entry.chosen = chosen;
        entry.modified = modified;
        entry.size = size;
        QImage image(info.filePath());
        entry.image = asMask && !image.isNull() ? greyAsAlpha(image) : image;
    }
    return entry.image;
}

}  // namespace qtplatform

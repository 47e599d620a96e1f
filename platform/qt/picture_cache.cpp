#include "picture_cache.h"

#include "engine/display.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <QString>

#include <cmath>

namespace qtplatform {

namespace {

// Enough for every picture of a few screens at 1080 × 1920.
constexpr std::size_t kDrawnBudgetBytes = 32u << 20;

int sixtyFourths(double pixels) { return static_cast<int>(std::lround(pixels * 64)); }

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

const QImage& PictureCache::picture(const std::filesystem::path& file) { return load(pictures_, file, false).image; }

const QImage& PictureCache::mask(const std::filesystem::path& file) { return load(masks_, file, true).image; }

std::optional<engine::Size> PictureCache::maskNaturalSize(const std::filesystem::path& file) {
    return load(masks_, file, true).natural;
}

QImage PictureCache::drawn(const DrawnKey& key, const std::function<QImage()>& compose) {
    const DrawnIndex index{key.picture,
                           key.mask,
                           key.size.width(),
                           key.size.height(),
                           sixtyFourths(key.maskRect.x()),
                           sixtyFourths(key.maskRect.y()),
                           sixtyFourths(key.maskRect.width()),
                           sixtyFourths(key.maskRect.height())};
    if (const auto found = drawnIndex_.find(index); found != drawnIndex_.end()) {
        drawn_.splice(drawn_.begin(), drawn_, found->second);
        return found->second->second;
    }
    QImage image = compose();
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    if (bytes > kDrawnBudgetBytes / 4) return image;
    drawn_.emplace_front(index, image);
    drawnIndex_.emplace(index, drawn_.begin());
    drawnBytes_ += bytes;
    while (drawnBytes_ > kDrawnBudgetBytes) {
        drawnBytes_ -= static_cast<std::size_t>(drawn_.back().second.sizeInBytes());
        drawnIndex_.erase(drawn_.back().first);
        drawn_.pop_back();
    }
    return image;
}

bool PictureCache::changed(Entry& entry, const std::filesystem::path& file) {
    entry.checkedInPaint = paint_;
    const std::filesystem::path chosen = pictureVariant(file, pixelsPerPoint_);
    const QFileInfo info(QString::fromStdString(chosen.string()));
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (entry.chosen == chosen && entry.size == size && entry.modified == modified) return false;
    entry.chosen = chosen;
    entry.modified = modified;
    entry.size = size;
    return true;
}

void PictureCache::preload(const std::vector<std::filesystem::path>& files) {
    struct Reading {
        Entry* entry;
        std::filesystem::path file;
        QImage image;
    };
    std::vector<Reading> readings;
    for (const std::filesystem::path& file : files) {
        Entry& entry = pictures_[file];
        if ((paint_ == 0 || entry.checkedInPaint != paint_) && changed(entry, file))
            readings.push_back({&entry, file, {}});
    }
    const auto read = [](Reading& r) { r.image = QImage(QString::fromStdString(r.entry->chosen.string())); };
    // One picture (a row coming into view) is read here: handing it over costs more than it saves.
    if (readings.size() == 1)
        read(readings.front());
    else
        QtConcurrent::blockingMap(readings, read);
    for (Reading& r : readings) {
        r.entry->image = std::move(r.image);
        r.entry->natural = engine::pictureSize(r.file);
    }
}

PictureCache::Entry& PictureCache::load(std::map<std::filesystem::path, Entry>& cache,
                                        const std::filesystem::path& file, bool asMask) {
    Entry& entry = cache[file];
    if (paint_ > 0 && entry.checkedInPaint == paint_) return entry;
    if (changed(entry, file)) {
        QImage image(QString::fromStdString(entry.chosen.string()));
        entry.image = asMask && !image.isNull() ? greyAsAlpha(image) : image;
        entry.natural = engine::pictureSize(file);
    }
    return entry;
}

}  // namespace qtplatform

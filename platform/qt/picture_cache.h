// Pictures as the canvas draws them: the "@2x" variant on screens of at least two pixels per
// content point, read once and kept while the file stays the same (downloads may replace a
// cached file during a run, so each paint checks the size and time of each file it draws, once).
//
// Also the pictures as drawn: scaled to their size in device pixels and cut by their mask, made
// once and then copied to the screen frame after frame, since scaling and masking every frame
// costs several times what all the rest of a frame does.
#pragma once

#include "engine/geometry.h"

#include <QDateTime>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace qtplatform {

// The file to draw for `file`: name + "@2x" before the extension when that file exists and
// pixelsPerPoint >= 2, otherwise `file` itself.
std::filesystem::path pictureVariant(const std::filesystem::path& file, double pixelsPerPoint);

class PictureCache {
public:
    explicit PictureCache(double pixelsPerPoint) : pixelsPerPoint_(pixelsPerPoint) {}

    // A new paint: the files are checked again at their next look-up. Without any paint, every
    // look-up checks.
    void beginPaint() { ++paint_; }

    // A null image when the file is missing or unreadable.
    const QImage& picture(const std::filesystem::path& file);
    // Reads the pictures among `files` that are new or changed at once, side by side on Qt's
    // threads: a screen that comes with many new pictures waits for the slowest, not for all.
    void preload(const std::vector<std::filesystem::path>& files);
    // The grey levels of a mask picture as an alpha channel (Format_Alpha8).
    const QImage& mask(const std::filesystem::path& file);
    // The size in points of a mask picture: that of the file itself (not of its "@2x" variant),
    // as engine::pictureSize reads it; nothing for a missing or unreadable file.
    std::optional<engine::Size> maskNaturalSize(const std::filesystem::path& file);

    // A picture (QImage::cacheKey) scaled to `size` device pixels, cut by a mask picture
    // (0: none) drawn at `maskRect` in those pixels.
    struct DrawnKey {
        qint64 picture = 0;
        qint64 mask = 0;
        QSize size;
        QRectF maskRect;
    };
    // That picture, made by `compose` the first time and kept while it is among the most recently
    // drawn (32 MB of them); one too large to keep (over a quarter of that) is made every time.
    QImage drawn(const DrawnKey& key, const std::function<QImage()>& compose);

private:
    struct Entry {
        std::filesystem::path chosen;
        QDateTime modified;
        qint64 size = -1;
        QImage image;
        std::optional<engine::Size> natural;
        std::uint64_t checkedInPaint = 0;
    };
    Entry& load(std::map<std::filesystem::path, Entry>& cache, const std::filesystem::path& file, bool asMask);
    // Checks the file behind `entry` in this paint: whether it is to be read again.
    bool changed(Entry& entry, const std::filesystem::path& file);

    // DrawnKey with the mask's place in 1/64 pixels, so that equal places compare equal.
    using DrawnIndex = std::tuple<qint64, qint64, int, int, int, int, int, int>;
    using Drawn = std::pair<DrawnIndex, QImage>;

    double pixelsPerPoint_;
    std::uint64_t paint_ = 0;
    std::map<std::filesystem::path, Entry> pictures_;
    std::map<std::filesystem::path, Entry> masks_;
    std::list<Drawn> drawn_;  // most recently used first
    std::map<DrawnIndex, std::list<Drawn>::iterator> drawnIndex_;
    std::size_t drawnBytes_ = 0;
};

}  // namespace qtplatform

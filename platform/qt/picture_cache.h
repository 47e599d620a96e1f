// Pictures as the canvas draws them: the "@2x" variant on screens of at least two pixels per
// content point, read once and kept while the file stays the same (downloads may replace a
// cached file during a run, so each look-up checks the file's size and time).
#pragma once

#include <QDateTime>
#include <QImage>

#include <filesystem>
#include <map>

namespace qtplatform {

// The file to draw for `file`: name + "@2x" before the extension when that file exists and
// pixelsPerPoint >= 2, otherwise `file` itself.
std::filesystem::path pictureVariant(const std::filesystem::path& file, double pixelsPerPoint);

class PictureCache {
public:
    explicit PictureCache(double pixelsPerPoint) : pixelsPerPoint_(pixelsPerPoint) {}

    // A null image when the file is missing or unreadable.
    const QImage& picture(const std::filesystem::path& file);
    // The grey levels of a mask picture as an alpha channel (Format_Alpha8).
    const QImage& mask(const std::filesystem::path& file);

private:
    struct Entry {
        std::filesystem::path chosen;
        QDateTime modified;
        qint64 size = -1;
        QImage image;
    };
    const QImage& load(std::map<std::filesystem::path, Entry>& cache, const std::filesystem::path& file, bool asMask);

    double pixelsPerPoint_;
    std::map<std::filesystem::path, Entry> pictures_;
    std::map<std::filesystem::path, Entry> masks_;
};

}  // namespace qtplatform

#include "map_tiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qtplatform {

namespace {

constexpr qint64 kStaleSeconds = 7 * 24 * 3600;
constexpr qint64 kRetrySeconds = 30;
// Tiles kept in memory: a few map panels' worth.
constexpr std::size_t kKeptTiles = 64;

QString qpath(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string tileUrl(const std::string& pattern, const TileKey& tile) {
    std::string url = pattern;
    replaceAll(url, "{z}", std::to_string(tile.zoom));
    replaceAll(url, "{x}", std::to_string(tile.x));
    replaceAll(url, "{y}", std::to_string(tile.y));
    return url;
}

QPointF worldPixel(const engine::GeoPoint& point, int zoom) {
    const double world = std::ldexp(kTilePixels, zoom);
    const double sinLat = std::clamp(std::sin(point.latitude * std::numbers::pi / 180), -0.9999, 0.9999);
    const double x = (point.longitude + 180) / 360 * world;
    const double y = (0.5 - std::log((1 + sinLat) / (1 - sinLat)) / (4 * std::numbers::pi)) * world;
    return {x, std::clamp(y, 0.0, world)};
}

MapTiles::MapTiles(std::string urlPattern, std::filesystem::path folder, Download download, Clock clock)
    : urlPattern_(std::move(urlPattern)),
      folder_(std::move(folder)),
      download_(std::move(download)),
      clock_(std::move(clock)),
      shared_(std::make_shared<Shared>()) {}

std::filesystem::path MapTiles::fileFor(const TileKey& key) const {
    return folder_ / (std::to_string(key.zoom) + "-" + std::to_string(key.x) + "-" + std::to_string(key.y) + ".png");
}

const QImage& MapTiles::tile(const TileKey& key) {
    Entry& entry = shared_->entries[key];
    entry.used = ++uses_;
    if (entry.image.isNull() && !entry.loading) {
        const QFileInfo file(qpath(fileFor(key)));
        if (file.exists()) {
            entry.image.load(file.filePath());
            if (entry.image.isNull())
                QFile::remove(file.filePath());
            else if (file.lastModified().secsTo(clock_()) > kStaleSeconds)
                fetch(key, entry);
        }
        const bool resting = entry.failedAt.isValid() && entry.failedAt.secsTo(clock_()) < kRetrySeconds;
        if (entry.image.isNull() && !entry.loading && !resting) fetch(key, entry);
    }
    forgetOld(key);
    return entry.image;
}

void MapTiles::fetch(const TileKey& key, Entry& entry) {
    entry.loading = true;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::filesystem::path file = fileFor(key);
    download_(tileUrl(urlPattern_, key), file,
              [shared = std::weak_ptr<Shared>(shared_), key, file, clock = clock_](const engine::DownloadEvent& event) {
                  if (event.phase != engine::DownloadEvent::Phase::Ended) return;
                  const auto alive = shared.lock();
                  if (!alive) return;
                  const auto it = alive->entries.find(key);
                  if (it == alive->entries.end()) return;
                  Entry& arrived = it->second;
                  arrived.loading = false;
                  QImage image;
                  if (!event.isError && !image.load(qpath(file))) QFile::remove(qpath(file));
                  if (image.isNull()) {
                      arrived.failedAt = clock();
                      return;
                  }
                  arrived.image = std::move(image);
                  arrived.failedAt = {};
              });
}

// The least recently drawn tiles go, never one on its way (its listener finds it again) and
// never the one just asked for.
void MapTiles::forgetOld(const TileKey& keep) {
    auto& entries = shared_->entries;
    if (entries.size() <= kKeptTiles) return;
    std::vector<std::pair<std::uint64_t, TileKey>> idle;
    for (const auto& [key, entry] : entries)
        if (!entry.loading && key != keep) idle.emplace_back(entry.used, key);
    std::sort(idle.begin(), idle.end());
    const std::size_t excess = entries.size() - kKeptTiles * 3 / 4;
    for (std::size_t i = 0; i < std::min(excess, idle.size()); ++i) entries.erase(idle[i].second);
}

}  // namespace qtplatform

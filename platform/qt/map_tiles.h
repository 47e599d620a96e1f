// Map tiles for the map panel: standard slippy-map tiles (zoom / x / y, 256 pixels square,
// spherical Mercator) from the tile address of the build, fetched with the service's
// certificate checks and kept in caches/tiles/ as "Z-X-Y.png". The app empties only the files
// directly in the caches folder at launch, so tiles stay from one run to the next; one older
// than a week is drawn and fetched again.
//
// `tile` never waits: a tile that is not there yet is fetched (once at a time, and after a
// failure not again for half a minute) and the map is drawn without it meanwhile. The download's
// completion comes through the engine driver like any other event, and its frame paints the
// map again.
#pragma once

#include "engine/map_view.h"
#include "engine/platform.h"

#include <QDateTime>
#include <QImage>
#include <QPointF>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace qtplatform {

constexpr int kTilePixels = 256;
constexpr int kMostZoom = 19;

struct TileKey {
    int zoom = 0;
    int x = 0;
    int y = 0;
    auto operator<=>(const TileKey&) const = default;
};

// The address of a tile: {z}, {x} and {y} in `pattern` replaced by the tile's numbers.
std::string tileUrl(const std::string& pattern, const TileKey& tile);
// Where a point lies in the world map at `zoom`, in tile pixels from its top left corner (the
// world is kTilePixels << zoom pixels square; latitudes beyond ±85.05° are clamped to its edge).
QPointF worldPixel(const engine::GeoPoint& point, int zoom);

class MapTiles {
public:
    // The platform's download: GET url into the file, the listener told of every phase.
    using Download = std::function<void(const std::string& url, const std::filesystem::path& target,
                                        std::function<void(const engine::DownloadEvent&)> listener)>;
    using Clock = std::function<QDateTime()>;

    MapTiles(std::string urlPattern, std::filesystem::path folder, Download download,
             Clock clock = &QDateTime::currentDateTimeUtc);

    // The tile when it is at hand; otherwise a null image, and the tile is on its way.
    // Wrapped x and y outside the world are the caller's business.
    const QImage& tile(const TileKey& key);

    std::filesystem::path fileFor(const TileKey& key) const;

private:
    struct Entry {
        QImage image;
        bool loading = false;
        QDateTime failedAt;
        std::uint64_t used = 0;
    };
    struct Shared {
        std::map<TileKey, Entry> entries;
    };

    void fetch(const TileKey& key, Entry& entry);
    void forgetOld(const TileKey& keep);

    std::string urlPattern_;
    std::filesystem::path folder_;
    Download download_;
    Clock clock_;
    // Download listeners hold it weakly: a tile that arrives after the map is gone is dropped.
    std::shared_ptr<Shared> shared_;
    std::uint64_t uses_ = 0;
};

}  // namespace qtplatform

/*
 * Turns a tile path into a PNG, from the cache when possible. The path is parsed and
 * range-checked, then each pixel of a tile touching the demo area gets its colour from its
 * distance in metres to a fixed centre, with no state carried between tiles. Tiles outside the
 * area or below zoom 10 share one plain picture and one cache entry. The mutex guards the cache
 * lookups and changes but is not held while drawing.
 */
#include "tiles.h"

#include "png_writer.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <vector>

namespace standin {

namespace {

constexpr int kSize = 256;
constexpr int kMinDetailZoom = 10;
constexpr double kCentreLat = 13.75, kCentreLon = 100.5;
constexpr double kHalfLat = 0.35, kHalfLon = 0.45;
constexpr double kMetresPerDegreeLat = 110574.0;

constexpr Rgb kLand{242, 239, 233};
constexpr Rgb kPark{205, 227, 190};
constexpr Rgb kWater{170, 211, 223};
constexpr Rgb kBlock{226, 222, 214};
constexpr Rgb kBlockDark{218, 213, 204};
constexpr Rgb kSideRoad{255, 255, 255};
constexpr Rgb kMainRoad{250, 212, 160};

constexpr double kMainGrid = 800, kSideGrid = 200;

// A repeatable hash: the same cell gives the same number in any tile and any run. The work is
// unsigned, so negative cell numbers and overflow wrap in a defined way.
std::uint32_t mix(std::int64_t a, std::int64_t b) {
    std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(b) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::uint32_t>(h ^ (h >> 29));
}

// Distance from `v` to the nearest multiple of `grid`.
double off_grid(double v, double grid) { return std::abs(v - grid * std::round(v / grid)); }

// The colour at `east`, `north` metres from the centre, with `px` metres a pixel.
Rgb colour_at(double east, double north, double px, int z) {
    // Floor, not a cast, keeps cells equal in size across the centre: 100 m west is cell -1, while
    // truncation would put it in cell 0.
    const auto main_i = static_cast<std::int64_t>(std::floor(east / kMainGrid));
    const auto main_j = static_cast<std::int64_t>(std::floor(north / kMainGrid));
    const std::uint32_t cell = mix(main_i, main_j);

    const double river = 600 * std::sin(north / 2500) + 300 * std::sin(north / 900 + 1);
    const bool in_river = std::abs(east - river) < 120;
    const double cx = (main_i + 0.5) * kMainGrid, cy = (main_j + 0.5) * kMainGrid;
    const bool in_pond = cell % 13 == 1 && std::hypot(east - cx, north - cy) < 150;

    // Roads keep a least width in pixels when zoomed out. At zoom 10 a pixel is about 148 m, so a
    // main road's half-width is 148 m; at zoom 14 it is about 9 m and the 12 m floor applies.
    const double main_half = std::max(12.0, px), side_half = std::max(5.0, px * 0.5);
    // The order of these tests is the drawing order: main roads cross water, water cuts into
    // parks, and parks hide side roads and blocks.
    if (off_grid(east, kMainGrid) < main_half || off_grid(north, kMainGrid) < main_half) return kMainRoad;
    if (in_river || in_pond) return kWater;
    if (cell % 9 == 0) return kPark;
    if (z >= 14 && (off_grid(east, kSideGrid) < side_half || off_grid(north, kSideGrid) < side_half)) return kSideRoad;
    if (z >= 15 && off_grid(east, kSideGrid) > 18 && off_grid(north, kSideGrid) > 18) {
        // The 7 keeps a block from getting the same hash as the main cell with the same two
        // indices.
        const std::uint32_t block = mix(static_cast<std::int64_t>(std::floor(east / kSideGrid)),
                                        static_cast<std::int64_t>(std::floor(north / kSideGrid)) + 7);
        return block % 3 == 0 ? kBlockDark : kBlock;
    }
    return kLand;
}

double latitude_of(double y_share) { return std::atan(std::sinh(std::numbers::pi * (1 - 2 * y_share))) * 180 / std::numbers::pi; }

bool in_demo_area(const TileId& tile) {
    const double tiles = std::ldexp(1.0, tile.z);
    const double west = tile.x / tiles * 360 - 180, east = (tile.x + 1) / tiles * 360 - 180;
    const double north = latitude_of(tile.y / tiles), south = latitude_of((tile.y + 1) / tiles);
    // Tests for overlap, not containment, so a tile partly outside the area is still drawn in
    // detail. Touching at an edge does not count.
    return tile.z >= kMinDetailZoom && east > kCentreLon - kHalfLon && west < kCentreLon + kHalfLon &&
           north > kCentreLat - kHalfLat && south < kCentreLat + kHalfLat;
}

std::optional<std::uint32_t> plain_number(std::string_view text) {
    // Seven digits fit 32 bits with room to spare, so the parse cannot overflow. "0" passes and
    // "07" does not; "12a" fails below because parsing stops before its end.
    if (text.empty() || text.size() > 7 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::uint64_t key_of(const TileId& tile) {
    return static_cast<std::uint64_t>(tile.z) << 48 | static_cast<std::uint64_t>(tile.x) << 24 | tile.y;
}

}  // namespace

std::optional<TileId> parse_tile_path(std::string_view path) {
    constexpr std::string_view suffix = ".png";
    if (path.size() <= suffix.size() || path.substr(path.size() - suffix.size()) != suffix) return std::nullopt;
    path.remove_suffix(suffix.size());
    // For "10/797/472.png" the slashes are at 2 and 6. A further slash would fall into the y part,
    // which `plain_number` refuses.
    const std::size_t first = path.find('/'), second = path.find('/', first == std::string_view::npos ? 0 : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
    auto z = plain_number(path.substr(0, first));
    auto x = plain_number(path.substr(first + 1, second - first - 1));
    auto y = plain_number(path.substr(second + 1));
    // The zoom limit must be checked before the shift below, which is undefined for 32 or more.
    if (!z || !x || !y || *z > kMaxTileZoom) return std::nullopt;
    const std::uint32_t side = 1u << *z;
    if (*x >= side || *y >= side) return std::nullopt;
    return TileId{static_cast<int>(*z), *x, *y};
}

std::string draw_tile(const TileId& tile) {
    std::vector<Rgb> pixels(kSize * kSize, kLand);
    if (in_demo_area(tile)) {
        const double world = std::ldexp(1.0, tile.z) * kSize;
        // One length for a degree of longitude, taken at the centre latitude, serves all rows; a
        // length per row would bend the north-south roads.
        const double metres_per_degree_lon = 111320.0 * std::cos(kCentreLat * std::numbers::pi / 180);
        for (int py = 0; py < kSize; ++py) {
            const double lat = latitude_of((tile.y * double(kSize) + py + 0.5) / world);
            const double north = (lat - kCentreLat) * kMetresPerDegreeLat;
            const double px = 156543.03 * std::cos(lat * std::numbers::pi / 180) / std::ldexp(1.0, tile.z);
            for (int x = 0; x < kSize; ++x) {
                const double lon = (tile.x * double(kSize) + x + 0.5) / world * 360 - 180;
                pixels[py * kSize + x] = colour_at((lon - kCentreLon) * metres_per_degree_lon, north, px, tile.z);
            }
        }
    }
    return encode_png(kSize, kSize, pixels);
}

std::optional<std::string> Tiles::png(std::string_view path) {
    auto tile = parse_tile_path(path);
    if (!tile) return std::nullopt;
    // No real key has all bits set, as zoom is at most 19.
    const std::uint64_t key = in_demo_area(*tile) ? key_of(*tile) : ~0ull;  // every plain tile is the same
    {
        std::lock_guard lock(mutex_);
        if (auto found = by_id_.find(key); found != by_id_.end()) {
            // Splicing moves the node without copying it, so the iterators in `by_id_` stay valid.
            recent_.splice(recent_.begin(), recent_, found->second);
            return found->second->second;
        }
    }
    std::string drawn = draw_tile(*tile);
    std::lock_guard lock(mutex_);
    // Another thread may have drawn and stored this tile while the lock was free; a second entry
    // would leave a list node without an index.
    if (by_id_.find(key) == by_id_.end()) {
        recent_.emplace_front(key, drawn);
        by_id_[key] = recent_.begin();
        if (recent_.size() > kKept) {
            // The index entry goes first because its key is read from the node about to be
            // removed.
            by_id_.erase(recent_.back().first);
            recent_.pop_back();
        }
    }
    return drawn;
}

}  // namespace standin

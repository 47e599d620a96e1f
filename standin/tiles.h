// Map tiles for the app's map view: GET /tiles/<z>/<x>/<y>.png, the usual web-map numbering
// (x from the west, y from the north, 2^z tiles a side), 256 × 256 PNG.
//
// The stand-in draws them itself for the demo area around Bangkok (latitude 13.4 to 14.1,
// longitude 100.05 to 100.95) from zoom 10 to 19: land, parks, ponds, a river, a grid of main
// and side roads and, close up, blocks of buildings, all derived from the position alone, so
// that neighbouring tiles and zoom levels meet. Every other tile is plain land. Drawn tiles are
// kept in a small cache.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace standin {

struct TileId {
    int z = 0;
    std::uint32_t x = 0, y = 0;
};

inline constexpr int kMaxTileZoom = 19;

// "<z>/<x>/<y>.png" with plain decimal numbers (no sign, no leading zero), z ≤ 19 and
// x, y < 2^z; nothing for anything else.
std::optional<TileId> parse_tile_path(std::string_view path);

// The tile's picture as PNG.
std::string draw_tile(const TileId& tile);

class Tiles {
public:
    // The PNG of the tile at `path` (as for parse_tile_path), or nothing when it names none.
    std::optional<std::string> png(std::string_view path);

private:
    static constexpr std::size_t kKept = 1024;
    std::mutex mutex_;
    std::list<std::pair<std::uint64_t, std::string>> recent_;  // most recent first
    std::unordered_map<std::uint64_t, std::list<std::pair<std::uint64_t, std::string>>::iterator> by_id_;
};

}  // namespace standin

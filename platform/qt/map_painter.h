// Paints a map view: the tiles around its centre, a pin on its marker and, while any tile in
// view is missing, the coordinates as text over a neutral grid, so that the panel is never
// blank. A tile covers 128 content points, as 256-pixel tiles do on a phone of two pixels a
// point.
#pragma once

#include "map_tiles.h"
#include "picture_cache.h"

#include "engine/map_view.h"

#include <QPainter>

namespace qtplatform {

constexpr double kTilePoints = 128;

// The painter's transform is the map's own: `box` is its content box there. Without tiles
// (nullptr) the map shows its grid, pin and coordinates only.
void paintMap(QPainter& painter, const engine::MapView& map, const QRectF& box, MapTiles* tiles,
              PictureCache& pictures);

}  // namespace qtplatform

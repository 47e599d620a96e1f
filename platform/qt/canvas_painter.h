// Paints the display tree with QPainter. The painter comes with the content → device
// transform (the letterbox); each object adds its own position and scale, as the engine's
// contentBounds() does. Native fields are not painted here: they are widgets. Map views are
// painted with the tiles at hand (map_painter.h).
#pragma once

#include "map_tiles.h"
#include "picture_cache.h"

#include "engine/display.h"

#include <QPainter>

namespace qtplatform {

void paintTree(QPainter& painter, const engine::Group& root, PictureCache& pictures, MapTiles* tiles = nullptr);

}  // namespace qtplatform

/*
 * Creates map panels of a given size and inserts them into a group at a given position.
 */
#include "map_view.h"

namespace engine {

std::shared_ptr<MapView> MapView::make(double width, double height) {
    // The constructor is private, so std::make_shared could not call it.
    auto map = std::shared_ptr<MapView>(new MapView);
    map->width = width;
    map->height = height;
    return map;
}

std::shared_ptr<MapView> newMapView(Group& parent, double x, double y, double width, double height) {
    auto map = MapView::make(width, height);
    map->x = x;
    map->y = y;
    parent.insert(map);
    return map;
}

}  // namespace engine

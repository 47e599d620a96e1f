// A native map panel of the platform, placed in the display tree like a text field so that it
// moves and fades with its group: centred on a position, with at most one marker. The platform
// draws the map over the object's content bounds; panning or zooming it changes nothing here.
// It takes no touches of the canvas.
#pragma once

#include "display.h"

#include <optional>

namespace engine {

struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const GeoPoint&) const = default;
};

class MapView : public DisplayObject {
public:
    static std::shared_ptr<MapView> make(double width, double height);

    double width = 0;
    double height = 0;
    GeoPoint centre;
    std::optional<GeoPoint> marker;
    // Slippy-map zoom level of the view: 0 shows the world, 18 a street.
    int zoom = 16;

    Size contentSize() const override { return {width, height}; }

private:
    MapView() : DisplayObject(Kind::MapView) {}
};

std::shared_ptr<MapView> newMapView(Group& parent, double x, double y, double width, double height);

}  // namespace engine

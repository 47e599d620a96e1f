// Latitude and longitude as the command line and the tours write them ("13.7563", "100.5018")
// and as the map panel shows them.
#pragma once

#include "engine/map_view.h"

#include <optional>
#include <string>

namespace tour {

// Decimal degrees, latitude within ±90 and longitude within ±180; nothing for anything else.
std::optional<engine::GeoPoint> parseGeoPoint(const std::string& latitude, const std::string& longitude);

// "13.7563, 100.5018": four decimals, as the shop editor keeps a position.
std::string formatGeoPoint(const engine::GeoPoint& point);

}  // namespace tour

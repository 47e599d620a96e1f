#include "coordinates.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tour {

namespace {

std::optional<double> degrees(const std::string& text, double limit) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || std::abs(value) > limit)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<engine::GeoPoint> parseGeoPoint(const std::string& latitude, const std::string& longitude) {
    const auto lat = degrees(latitude, 90);
    const auto lon = degrees(longitude, 180);
    if (!lat || !lon) return std::nullopt;
    return engine::GeoPoint{*lat, *lon};
}

std::string formatGeoPoint(const engine::GeoPoint& point) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f, %.4f", point.latitude, point.longitude);
    return text;
}

}  // namespace tour

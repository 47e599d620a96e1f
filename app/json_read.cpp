#include "json_read.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace orvani::json {

const Json& field(const Json& object, std::string_view key) {
    static const Json null;
    if (!object.is_object()) return null;
    auto it = object.find(key);
    return it == object.end() ? null : *it;
}

std::optional<std::string> text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    if (value.is_number_unsigned()) return std::to_string(value.get<unsigned long long>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.15g", d);
        return std::string(buffer);
    }
    return std::nullopt;
}

std::string text(const Json& object, std::string_view key, std::string fallback) {
    return text(field(object, key)).value_or(std::move(fallback));
}

std::optional<double> number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const auto& s = value.get_ref<const std::string&>();
    double d = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    while (begin < end && *begin == ' ') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, d);
    if (ec != std::errc() || ptr != end || !std::isfinite(d)) return std::nullopt;
    return d;
}

double number(const Json& object, std::string_view key, double fallback) {
    return number(field(object, key)).value_or(fallback);
}

std::string returnCode(const std::optional<Json>& reply) {
    return reply ? text(*reply, "returnCode") : "";
}

std::string returnMessage(const std::optional<Json>& reply) {
    return reply ? text(*reply, "returnMessage") : "";
}

bool isFailTable(const std::optional<Json>& reply) {
    return reply && text(*reply, "Status") == "fail";
}

}  // namespace orvani::json

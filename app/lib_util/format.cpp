#include "format.h"

#include "app/api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvani::lib_util {

namespace {

std::string wholeDigits(double whole) {
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", whole);
    return text;
}

std::string scalar(const engine::Json& value) {
    return value.dump(-1, ' ', false, engine::Json::error_handler_t::replace);
}

void dump(engine::Platform& platform, const engine::Json& table, const std::string& indent) {
    for (const auto& [key, entry] : table.items()) {
        const std::string head = indent + "[" + key + "] => ";
        if (entry.is_structured()) {
            platform.log(head + (entry.is_array() ? "array {" : "object {"));
            dump(platform, entry, indent + "    ");
            platform.log(indent + "}");
        } else {
            platform.log(head + scalar(entry));
        }
    }
}

}  // namespace

double round(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::floor(value * scale + 0.5) / scale;
}

std::string comma_value(std::string_view text) {
    std::string result(text);
    const size_t start = result.starts_with('-') ? 1 : 0;
    size_t digits = 0;
    while (start + digits < result.size() && result[start + digits] >= '0' && result[start + digits] <= '9') ++digits;
    // Each comma goes before the last three digits of what is left of the run.
    while (digits >= 4) {
        digits -= 3;
        result.insert(start + digits, 1, ',');
    }
    return result;
}

std::string comma_value(double value) {
    if (value == std::floor(value) && std::isfinite(value)) return comma_value(wholeDigits(value == 0 ? 0 : value));
    char text[64];
    std::snprintf(text, sizeof text, "%.14g", value);
    return comma_value(std::string_view(text));
}

std::string format_num(double amount, int decimals, std::string_view prefix, std::string_view negative) {
    decimals = std::max(decimals, 0);
    const double scale = std::pow(10.0, decimals);
    // Rounded once, as a whole number of units of 10^-decimals, so that a carry reaches the
    // whole part (0.995 gives 1.00).
    const double units = std::floor(std::fabs(amount) * scale + 0.5);
    const double fraction = std::fmod(units, scale);
    std::string text = comma_value(wholeDigits((units - fraction) / scale));
    if (decimals > 0) {
        char digits[400];
        std::snprintf(digits, sizeof digits, "%0*.0f", decimals, fraction);
        text += "." + std::string(digits);
    }
    text = std::string(prefix) + text;
    if (amount < 0) text = negative == "()" ? "(" + text + ")" : std::string(negative) + text;
    return text;
}

void print_r(engine::Platform& platform, const engine::Json& value) {
    // Masked here rather than by each caller, so that no dump can let a PIN, an OTP or a token
    // through; the masked copy is also no deeper than the replies, which bounds dump's recursion.
    const engine::Json shown = masked(value);
    if (!shown.is_structured()) {
        platform.log(scalar(shown));
        return;
    }
    platform.log(shown.is_array() ? "array {" : "object {");
    dump(platform, shown, "    ");
    platform.log("}");
    platform.log("");
}

}  // namespace orvani::lib_util

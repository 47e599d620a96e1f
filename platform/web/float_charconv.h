// The browser build's C++ library (emscripten's libc++ of clang 14) converts integers with
// std::from_chars and std::to_chars but not floating-point numbers. These fill the gap for
// double, with the standard's results: from_chars reads what strtod reads in the C locale (no
// leading '+', no leading spaces), to_chars writes the shortest text that reads back exactly.
// The build includes this header before every C++ source (libraries.cmake).
#pragma once

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
    (void)fmt;
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (std::isinf(read) && text.find_first_of("iI") == std::string::npos) return {stop, errc::result_out_of_range};
    value = read;
    return {stop, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt) {
    char buffer[400];
    int written = 0;
    for (int precision = 0; precision <= 17; ++precision) {
        written = std::snprintf(buffer, sizeof buffer, fmt == chars_format::fixed ? "%.*f" : (fmt == chars_format::scientific ? "%.*e" : "%.*g"),
                                fmt == chars_format::general ? precision + 1 : precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    if (written < 0 || written > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buffer, static_cast<size_t>(written));
    return {first + written, errc{}};
}

inline to_chars_result to_chars(char* first, char* last, double value) {
    return to_chars(first, last, value, chars_format::general);
}

}  // namespace std

// What the benchmarks read from their command line and their folders: whole numbers, and a
// prepared reply file.
#pragma once

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

// True when the whole text is a number of the type; the number is then in `value`.
template <class Number>
bool parseNumber(const std::string& text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The file's bytes, or nothing when it cannot be read.
inline std::optional<std::string> readFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace bench

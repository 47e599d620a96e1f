// What the benchmarks read from their command line and their folders: their options, whole
// numbers, and a prepared reply file.
#pragma once

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace bench {

// The first check of an option that takes a value: what is wrong with it before its value is
// read (an option the program does not know, or one at the end without its value), or nothing.
inline std::string optionError(const std::string& name, bool hasValue, std::initializer_list<std::string_view> known) {
    if (std::find(known.begin(), known.end(), name) == known.end()) return "unknown option " + name;
    if (!hasValue) return name + " needs a value";
    return {};
}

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

// Screenshots as plain pixels, for checking what a screen shows without any drawing library:
// 8-bit RGBA rows from the top, read from and written to PNG files (libpng). Used by every
// platform's tour driver and by the tools that compare tours with their goldens.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace shots {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;  // width × height, row after row

    Picture() = default;
    Picture(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Whole device pixels, [left, right) × [top, bottom).
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    Box intersected(const Box& other) const;
    std::string describe() const;  // "x y w×h"
};

// The picture in the file, or nothing with `error` saying why.
std::optional<Picture> readPng(const std::filesystem::path& file, std::string& error);
// Written with the strongest compression (goldens are kept in the repository); empty on
// success, else why not.
std::string writePng(const std::filesystem::path& file, const Picture& picture);

}  // namespace shots

// A small PNG writer for the demo pictures (8-bit RGB, no interlace), built on zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct Rgb {
    std::uint8_t r, g, b;
};

// `pixels` holds width × height colours, row by row from the top.
std::string encode_png(int width, int height, const std::vector<Rgb>& pixels);

}  // namespace standin

/*
 * Turns an array of colours into the bytes of a PNG file, held in a string. encode_png checks the
 * size, lays the rows out as raw scanlines, deflates them with zlib and wraps the result in three
 * chunks, with put_chunk framing them and put_u32 writing the numbers. No state is kept between
 * calls, and failures are reported by exception.
 */
#include "png_writer.h"

#include <zlib.h>

#include <stdexcept>

namespace standin {

namespace {

// Most significant byte first, as PNG stores its numbers: 160 becomes 00 00 00 A0.
void put_u32(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void put_chunk(std::string& out, const char type[4], const std::string& data) {
    // The length counts the data alone, while the checksum covers the type and the data, hence the
    // joined body below.
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    put_u32(out, static_cast<std::uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encode_png(int width, int height, const std::vector<Rgb>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        throw std::invalid_argument("encode_png: pixel count does not match the size");

    // Each row starts with filter type 0 (none).
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const Rgb& p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            raw += static_cast<char>(p.r);
            raw += static_cast<char>(p.g);
            raw += static_cast<char>(p.b);
        }
    }
    // packed_size goes in as the room available and comes back as the bytes used, so the string is
    // cut to it afterwards.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("encode_png: zlib failed");
    packed.resize(packed_size);

    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header += '\x08';  // bit depth
    header += '\x02';  // colour type: RGB
    header += '\0';    // compression
    header += '\0';    // filter
    header += '\0';    // no interlace

    std::string png("\x89PNG\r\n\x1A\n", 8);
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", packed);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace standin

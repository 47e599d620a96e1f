/*
 * Reads a picture's pixel size from the head of its file, without decoding the picture. PNG is
 * tried first, then JPEG, on one stream that each reader rewinds for itself. A file that is
 * neither, or ends too early, gives nothing.
 */
#include "display.h"

#include <array>
#include <cstdint>
#include <fstream>

namespace engine {

namespace {

// Most significant byte first: the bytes 0x01 0x40 give 1 * 256 + 64 = 320.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
    return v;
}

std::optional<Size> pngSize(std::ifstream& in) {
    std::array<unsigned char, 24> head{};
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return std::nullopt;
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(std::begin(signature), std::end(signature), head.begin())) return std::nullopt;
    // IHDR must be the first chunk: its type follows the 8-byte signature and a 4-byte length,
    // then come width and height.
    if (std::string(reinterpret_cast<char*>(&head[12]), 4) != "IHDR") return std::nullopt;
    return Size{double(bigEndian(&head[16], 4)), double(bigEndian(&head[20], 4))};
}

// Walks the JPEG markers up to the first start-of-frame, which holds the picture's size.
std::optional<Size> jpegSize(std::ifstream& in) {
    in.seekg(0);
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    for (;;) {
        int byte = in.get();
        if (byte != 0xFF) return std::nullopt;
        int marker;
        // A marker may be preceded by any number of 0xFF fill bytes.
        do marker = in.get();
        while (marker == 0xFF);
        if (marker == EOF || marker == 0xD9 || marker == 0xDA) return std::nullopt;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
        const std::uint32_t length = bigEndian(len, 2);
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the same range but start no frame, so their segments are skipped
        // like others.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            unsigned char frame[5];
            if (!in.read(reinterpret_cast<char*>(frame), 5)) return std::nullopt;
            // After the precision byte the height comes before the width.
            return Size{double(bigEndian(&frame[3], 2)), double(bigEndian(&frame[1], 2))};
        }
        // The length counts its own two bytes, which are already read.
        in.seekg(length - 2, std::ios::cur);
        if (!in) return std::nullopt;
    }
}

}  // namespace

std::optional<Size> pictureSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    if (auto size = pngSize(in)) return size;
    // A file under 24 bytes leaves the stream failed after the PNG attempt, and every JPEG read
    // would then fail too.
    in.clear();
    return jpegSize(in);
}

}  // namespace engine

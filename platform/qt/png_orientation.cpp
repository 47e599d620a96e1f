/*
 * Finds how a PNG is to be turned and applies such a turn to a picture in memory. The file is
 * opened once: its signature is checked, libpng reads it again from the start for the eXIf bytes,
 * and libexif looks up the orientation tag in them. A step that fails ends the search with no
 * value. The number found is what oriented() takes.
 */
#include "png_orientation.h"

#include <libexif/exif-data.h>
#include <png.h>

#include <QTransform>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace qtplatform {

namespace {

// A broken file is no news to print: libpng's own handlers write to standard error.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void quietWarning(png_structp, png_const_charp) {}

// The eXIf chunk's bytes (a TIFF block). Only plain C data lives between setjmp and the
// jumps that libpng makes on a broken file.
bool readExifChunk(std::FILE* file, std::vector<unsigned char>& exif) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    bool found = false;
    // An error inside libpng comes back here with 1, skips the block and goes on to the shared
    // cleanup with found still false.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_uint_32 size = 0;
        png_bytep bytes = nullptr;
        if (png_get_eXIf_1(png, info, &size, &bytes) != 0 && bytes && size > 0) {
            // The bytes belong to info, so they are copied before the structs are destroyed.
            exif.assign(bytes, bytes + size);
            found = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return found;
}

}  // namespace

std::optional<int> pngExifOrientation(const std::filesystem::path& file) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, in.get()) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0)
        return std::nullopt;
    // libpng is not told that the signature was read, so it has to find those 8 bytes again.
    std::rewind(in.get());

    // libexif expects this six-byte header before the TIFF block; the chunk comes without it.
    std::vector<unsigned char> exif = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<unsigned char> chunk;
    if (!readExifChunk(in.get(), chunk)) return std::nullopt;
    exif.insert(exif.end(), chunk.begin(), chunk.end());

    const std::unique_ptr<ExifData, void (*)(ExifData*)> data(
        exif_data_new_from_data(exif.data(), static_cast<unsigned int>(exif.size())), &exif_data_unref);
    if (!data) return std::nullopt;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // A SHORT takes two bytes, so the size is checked before exif_get_short reads them.
    if (!entry || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2)
        return std::nullopt;
    const int orientation = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    if (orientation < 1 || orientation > 8) return std::nullopt;
    return orientation;
}

QImage oriented(QImage image, int orientation) {
    // Mirrored first, then turned a quarter clockwise: how EXIF's eight orientations compose.
    const bool mirror = orientation == 2 || orientation == 3 || orientation == 7;
    // 5 flips top to bottom, then turns: in a picture of height h the pixel at (x, y) goes to (x,
    // h-1-y) and from there to (y, x).
    const bool flip = orientation == 3 || orientation == 4 || orientation == 5;
    const bool quarter = orientation >= 5 && orientation <= 7;
    if (orientation == 8) return image.transformed(QTransform().rotate(270));
    if (mirror || flip) image = std::move(image).mirrored(mirror, flip);
    if (quarter) image = image.transformed(QTransform().rotate(90));
    return image;
}

}  // namespace qtplatform

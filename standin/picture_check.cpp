/*
 * Decides whether bytes are a complete picture by decoding every row and throwing the pixels away.
 * `decodes_whole` picks the decoder for the given kind and owns the row buffer that it reuses for
 * each row. Both libraries report failure by a long jump back into the decoding function, which
 * frees the decoder and returns false. Size limits are applied after the header and before the row
 * buffer is allocated.
 */
#include "picture_check.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace standin {

namespace {

// Needed beside the side limit, as 20000 by 20000 would be 400 million pixels. A picture of 8000
// by 6000 passes with 48 million, and one of 10000 by 6000 does not.
constexpr unsigned long kMostPixels = 50ul * 1000 * 1000;
constexpr unsigned kMostSide = 20000;

// `manager` must stay the first member: libjpeg hands back a pointer to it, and `jpeg_fail` casts
// that to the whole struct to reach `escape`.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1); }

// libjpeg reports damaged data as warnings and goes on with grey; here that is a failure.
void jpeg_message(j_common_ptr info, int level) {
    // Levels of 0 and above are trace messages and are dropped.
    if (level < 0) jpeg_fail(info);
}

// Kept apart from the caller's objects: nothing with a destructor may live between setjmp and longjmp.
bool jpeg_whole(const unsigned char* data, unsigned long size, std::vector<JSAMPLE>& row) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    errors.manager.emit_message = jpeg_message;
    // Must be set before the decoder is created, since creating it can already fail. The zeroed
    // `info` lets the destroy call work even then.
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    if (info.image_width > kMostSide || info.image_height > kMostSide ||
        static_cast<unsigned long>(info.image_width) * info.image_height > kMostPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    row.resize(static_cast<std::size_t>(info.output_width) * static_cast<std::size_t>(info.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, rows, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t at = 0;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // `at` never exceeds `size`, so the subtraction cannot wrap, whereas adding `length` to `at`
    // could. `png_error` does not return, so the copy is not reached.
    if (length > source->size - source->at) png_error(png, "read past the end");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// PNG warnings are swallowed and decoding goes on, unlike JPEG warnings, which fail the picture.
void png_quiet(png_structp, png_const_charp) {}

bool png_whole(PngSource& source, std::vector<png_byte>& row) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, png_quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, png_read_memory);
    png_set_user_limits(png, kMostSide, kMostSide);
    png_read_info(png, info);
    if (static_cast<unsigned long>(png_get_image_width(png, info)) * png_get_image_height(png, info) > kMostPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // An interlaced picture needs 7 passes over all rows, others 1. This has to be called before
    // `png_read_update_info`, which settles the row size used next.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
    // Reads on to IEND, checking the chunks after the picture data as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool decodes_whole(std::string_view bytes, PictureKind kind) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (kind == PictureKind::Jpeg) {
        std::vector<JSAMPLE> row;
        return jpeg_whole(data, static_cast<unsigned long>(bytes.size()), row);
    }
    PngSource source{data, bytes.size()};
    std::vector<png_byte> row;
    return png_whole(source, row);
}

}  // namespace standin

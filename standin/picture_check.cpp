#include "picture_check.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace standin {

namespace {

// Needed beside the side limit, as 20000 by 20000 would be 400 million pixels. A picture of 8000
// by 6000 passes with 48 million, and one of 10000 by 6000 does not.
constexpr unsigned long kMostPixels = 50ul * 1000 * 1000;
constexpr unsigned kMostSide = 20000;

// CPU time of the calling thread.
std::chrono::nanoseconds thread_cpu() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The time bound of one decode, from its start.
class CpuDeadline {
public:
    explicit CpuDeadline(std::chrono::milliseconds allowed) : until_(thread_cpu() + allowed) {}
    bool passed() const { return thread_cpu() > until_; }

private:
    std::chrono::nanoseconds until_;
};

// `manager` must stay the first member: libjpeg hands back a pointer to it, and `jpeg_fail` casts
// that to the whole struct to reach `escape`.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// Called by libjpeg once per row or group of rows, in every pass: the scan and time bounds.
struct JpegProgress {
    jpeg_progress_mgr manager;
    const PictureBounds* bounds;
    const CpuDeadline* deadline;
};

[[noreturn]] void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1); }

// libjpeg reports damaged data as warnings and goes on with grey; here that is a failure.
void jpeg_message(j_common_ptr info, int level) {
    // Levels of 0 and above are trace messages and are dropped.
    if (level < 0) jpeg_fail(info);
}

void jpeg_progress(j_common_ptr info) {
    auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > progress->bounds->scans || progress->deadline->passed()) jpeg_fail(info);
}

// Kept apart from the caller's objects: nothing with a destructor may live between setjmp and longjmp.
bool jpeg_whole(const unsigned char* data, unsigned long size, const PictureBounds& bounds,
                const CpuDeadline& deadline, std::vector<JSAMPLE>& row) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    JpegProgress progress{{}, &bounds, &deadline};
    progress.manager.progress_monitor = jpeg_progress;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpeg_fail;
    errors.manager.emit_message = jpeg_message;
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // Beyond this, libjpeg would need a backing store, which this build has not: it fails.
    info.mem->max_memory_to_use = bounds.memory;
    info.progress = &progress.manager;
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
    // Reads on to the end marker (a missing one is a warning, so a failure here).
    jpeg_finish_decompress(&info);
    const bool ends_there = info.src->bytes_in_buffer <= bounds.trailing;
    jpeg_destroy_decompress(&info);
    return ends_there;
}

struct PngSource {
    const unsigned char* data;
    std::size_t size;
    const CpuDeadline* deadline;
    std::size_t at = 0;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->at) png_error(png, "read past the end");
    if (source->deadline->passed()) png_error(png, "out of time");
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

// PNG warnings are swallowed and decoding goes on, unlike JPEG warnings, which fail the picture.
void png_quiet(png_structp, png_const_charp) {}

// libpng's own error handler would print to standard error, the stand-in's log.
[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// IEND holds no data, so the chunk is always these twelve bytes, its checksum included.
constexpr std::string_view kPngEnd{"\0\0\0\0IEND\xAE\x42\x60\x82", 12};

bool png_whole(PngSource& source, const PictureBounds& bounds, std::vector<png_byte>& row) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, png_read_memory);
    png_set_user_limits(png, kMostSide, kMostSide);
    // Text and profile chunks are inflated into memory: at most this much of them.
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(bounds.memory));
    png_set_chunk_cache_max(png, 1000);
    png_read_info(png, info);
    if (static_cast<unsigned long>(png_get_image_width(png, info)) * png_get_image_height(png, info) > kMostPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    row.resize(png_get_rowbytes(png, info));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) {
            if (source.deadline->passed()) png_error(png, "out of time");
            png_read_row(png, row.data(), nullptr);
        }
    // Reads on to IEND, checking the chunks after the picture data as well: a missing IEND is
    // a read past the end, one with a wrong checksum an error. libpng lets an IEND that holds
    // data pass with a warning; here the picture must end with the one true IEND.
    png_read_end(png, nullptr);
    const bool ends_there =
        source.at >= kPngEnd.size() &&
        std::memcmp(source.data + source.at - kPngEnd.size(), kPngEnd.data(), kPngEnd.size()) == 0 &&
        source.size - source.at <= bounds.trailing;
    png_destroy_read_struct(&png, &info, nullptr);
    return ends_there;
}

}  // namespace

bool decodes_whole(std::string_view bytes, PictureKind kind, const PictureBounds& bounds) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const CpuDeadline deadline(bounds.cpu);
    if (kind == PictureKind::Jpeg) {
        std::vector<JSAMPLE> row;
        return jpeg_whole(data, static_cast<unsigned long>(bytes.size()), bounds, deadline, row);
    }
    PngSource source{data, bytes.size(), &deadline};
    std::vector<png_byte> row;
    return png_whole(source, bounds, row);
}

}  // namespace standin

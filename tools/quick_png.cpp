/*
 * Converts the picture to RGBA and hands it to libpng row by row, with libpng's failures turned
 * into a false result.
 */
#include "quick_png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace assetgen {

bool saveQuickPng(const QImage& image, const QString& file)
{
    // Byte order R, G, B, A with unpremultiplied alpha is what PNG stores, so rows need no
    // swapping.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(qPrintable(file), "wb"), &std::fclose);
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng errors from the calls below jump back here, including the one png_set_IHDR raises for
    // an empty image's zero width; `out` still closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.get());
    png_set_IHDR(png, info, rgba.width(), rgba.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < rgba.height(); ++y)
        png_write_row(png, rgba.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace assetgen

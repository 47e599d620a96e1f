#include "jpeg_kit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace standin::testing {

namespace {

// Spectral selection of single coefficients with successive approximation: the DC of all three
// components first, then each AC coefficient of each component, each at `refinements` + 1 bit
// depths from the top down.
std::vector<jpeg_scan_info> every_coefficient(int refinements) {
    std::vector<jpeg_scan_info> scans;
    auto add = [&](int components, int component, int first, int last, int high, int low) {
        jpeg_scan_info scan{};
        scan.comps_in_scan = components;
        for (int c = 0; c < components; ++c) scan.component_index[c] = component + c;
        scan.Ss = first;
        scan.Se = last;
        scan.Ah = high;
        scan.Al = low;
        scans.push_back(scan);
    };
    add(3, 0, 0, 0, 0, refinements);
    for (int bit = refinements; bit > 0; --bit) add(3, 0, 0, 0, bit, bit - 1);
    for (int component = 0; component < 3; ++component)
        for (int k = 1; k < 64; ++k) {
            add(1, component, k, k, 0, refinements);
            for (int bit = refinements; bit > 0; --bit) add(1, component, k, k, bit, bit - 1);
        }
    return scans;
}

}  // namespace

std::string make_jpeg(const JpegSpec& picture) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    std::vector<jpeg_scan_info> scans;
    if (picture.progression == Progression::Usual) jpeg_simple_progression(&info);
    if (picture.progression == Progression::EveryCoefficient) {
        scans = every_coefficient(picture.refinements);
        // AC scans may be left out; the DC ones come first.
        if (picture.most_scans > 0 && scans.size() > static_cast<std::size_t>(picture.most_scans))
            scans.resize(std::max<std::size_t>(picture.most_scans, picture.refinements + 1));
        info.scan_info = scans.data();
        info.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.width) * 3, 128);
    JSAMPROW rows[1] = {row.data()};
    while (info.next_scanline < info.image_height) {
        const unsigned y = info.next_scanline;
        if (!picture.flat)
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<JSAMPLE>((i * 5 + y * 7 + (i * y) % 13) & 0xFF);
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

}  // namespace standin::testing

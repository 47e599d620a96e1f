// Whether uploaded bytes are a whole picture: decoded to the last row by libjpeg-turbo or
// libpng, the same decoders image viewers use, so that a file that only starts like a picture
// (a signature in front of anything else, a cut-off file, damaged data, a PNG without its end
// chunk, other data after the picture's end) is refused.
//
// Every decode is bounded, so that no upload costs more than a set share of the machine: at
// most 50 megapixels, a few progressive scans, a few dozen megabytes of decoder memory and a
// couple of seconds of CPU time. Pictures are decoded row by row into one row's memory (a
// progressive JPEG also needs its coefficients, which the memory bound covers).
#pragma once

#include "pictures.h"

#include <chrono>
#include <cstddef>
#include <string_view>

namespace standin {

struct PictureBounds {
    // Scans of a progressive JPEG; an encoder's usual progression has about ten.
    int scans = 100;
    // CPU time of the thread that decodes.
    std::chrono::milliseconds cpu{2000};
    // What libjpeg may allocate for one picture (a progressive 4:2:0 photo of 12 megapixels
    // needs about 36 MB for its coefficients).
    long memory = 48l * 1024 * 1024;
    // Bytes after a JPEG's end marker or after a PNG's IEND chunk (some writers pad a little).
    std::size_t trailing = 16;
};

bool decodes_whole(std::string_view bytes, PictureKind kind, const PictureBounds& bounds = {});

}  // namespace standin

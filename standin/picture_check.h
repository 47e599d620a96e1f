// Whether uploaded bytes are a whole picture: decoded to the last row by libjpeg-turbo or
// libpng, the same decoders image viewers use, so that a file that only starts like a picture
// (a signature in front of anything else, a cut-off file, damaged data) is refused. Pictures
// are decoded row by row into one row's memory, and at most 50 megapixels are taken.
#pragma once

#include "pictures.h"

#include <string_view>

namespace standin {

bool decodes_whole(std::string_view bytes, PictureKind kind);

}  // namespace standin

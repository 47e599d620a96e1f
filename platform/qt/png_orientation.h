// The EXIF orientation of a PNG picture. Qt's PNG reader ignores the eXIf chunk, where phones
// and editors put the orientation of a PNG; the chunk is read with libpng and its orientation
// tag with libexif.
#pragma once

#include <QImage>

#include <filesystem>
#include <optional>

namespace qtplatform {

// 1 to 8 as EXIF numbers them; nothing for a file that is no PNG or has no orientation.
std::optional<int> pngExifOrientation(const std::filesystem::path& file);

// The picture as EXIF orientation `orientation` says it is to be shown.
QImage oriented(QImage image, int orientation);

}  // namespace qtplatform

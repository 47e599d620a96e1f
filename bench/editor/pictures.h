// Made-up pictures for the photo library: a shop front as a phone photographs it and a sample
// ID card as a phone copies it, with the sensor's grain (which is what makes a phone's JPEG big).
#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace bench {

QImage shopFront(int width, int height, int grain);
QImage idCard(int width, int height, int grain);

// Writes `picture` as a JPEG at the quality whose file comes closest to `bytes` (without
// `bytes`, at quality 90); the size written, or nothing when it could not be written.
std::optional<std::int64_t> writeJpeg(const QImage& picture, const QString& file, std::optional<std::int64_t> bytes);

}  // namespace bench

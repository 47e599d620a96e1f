// Pictures for the Qt platform's tests: for the photo library, a PNG or a JPEG that carries
// an EXIF orientation and a PNG whose header claims a size without any pixels behind it; for
// the painters, a round mask and the comparison of two frames.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>

#include <optional>

enum class PictureFormat { Png, Jpeg };

// `width` x `height`, red on the left half and blue on the right, with EXIF orientation
// `orientation` (0: no EXIF at all).
QByteArray halvesPicture(PictureFormat format, int width, int height, int orientation);
// A PNG whose header says `width` x `height`, with a few bytes of pixel data.
QByteArray pngHeaderOnly(int width, int height);
bool writeFile(const QString& path, const QByteArray& bytes);

// Red, blue or neither, allowing for JPEG's rounding.
bool isRed(QRgb pixel);
bool isBlue(QRgb pixel);

// A 100 x 100 grey mask: a white disc on black, with soft edges.
bool writeDiscMask(const QString& path);
// The first pixel where two frames of the same size and format differ, outside `allowed`.
std::optional<QPoint> firstDifference(const QImage& a, const QImage& b, const QRegion& allowed = {});

// Picture files for the photo library's tests: a PNG or a JPEG that carries an EXIF
// orientation, and a PNG whose header claims a size without any pixels behind it.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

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

// PNG files that decode as fast as PNG allows, for the pictures of the app's first frame: rows
// without a filter and the quickest compression. A row filter (Qt's writer lets libpng choose
// one per row) and stronger compression make a smaller file that takes about twice as long to
// read back, and the first frame waits for that reading.
#pragma once

#include <QImage>
#include <QString>

namespace assetgen {

// Writes `image` (any format; kept with its alpha) as 8-bit RGBA; false when the file cannot be
// written.
bool saveQuickPng(const QImage& image, const QString& file);

}  // namespace assetgen

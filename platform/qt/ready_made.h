// Pictures as drawn, kept on disk from one launch to the next: the splash screen's logo, scaled
// to its size in device pixels, is read back in a fraction of what decoding its file and
// scaling it cost in the first frame.
//
// Each is a file of its own in the folder, named after the picture's file and its size in
// pixels, holding the picture's pixels as they are in memory, after a header that says what they
// are: the picture's file (its path, length and time), the size, and the build that made them (the
// executable's length and time, Qt's version), with a CRC-32 (zlib's) over it all. A file that is
// missing, for another picture, another size or another build, cut short or changed in any
// byte reads as none, and the caller makes the picture as it would without this folder.
// Written whole under a temporary name and then renamed (QSaveFile), so a reader never sees
// half a file; safe on any thread.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>

namespace qtplatform {

class ReadyMade {
public:
    struct Key {
        std::filesystem::path source;  // the file the picture is made from
        std::int64_t sourceBytes = 0;
        QDateTime sourceModified;
        QSize size;  // device pixels
    };

    explicit ReadyMade(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The picture kept for `key` (Format_ARGB32_Premultiplied), or a null image.
    QImage read(const Key& key) const;
    // Keeps `picture` for `key`; false when it could not be written (or is of another format or
    // size), in which case a file kept before stays as it was.
    bool write(const Key& key, const QImage& picture) const;
    // Where `key`'s picture is kept.
    std::filesystem::path fileFor(const Key& key) const;

private:
    std::filesystem::path folder_;
};

}  // namespace qtplatform

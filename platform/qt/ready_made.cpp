#include "ready_made.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QtGlobal>

#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace qtplatform {

namespace {

constexpr std::array<char, 8> kMagic{'O', 'R', 'V', 'P', 'I', 'X', '1', '\n'};
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// Before the key's text and the pixels; in the machine's own byte order (the file never leaves it).
struct Header {
    std::array<char, 8> magic;
    std::uint32_t keyBytes;
    std::int32_t width;
    std::int32_t height;
    std::int32_t bytesPerLine;
    std::uint32_t format;
    std::uint32_t crc;  // of the key's text and the pixels
    std::uint64_t pixelBytes;
};
static_assert(sizeof(Header) == 40);

// The build that is running: pictures made by another one (another scaling, another Qt) are not
// taken for its own.
const std::string& buildStamp() {
    static const std::string stamp = [] {
        struct stat info {};
        std::string made = "build ";
        if (::stat("/proc/self/exe", &info) == 0)
            made += std::to_string(info.st_size) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                    std::to_string(info.st_mtim.tv_nsec);
        return made + " qt " + qVersion();
    }();
    return stamp;
}

std::string keyText(const ReadyMade::Key& key) {
    return "source " + key.source.string() + "\nbytes " + std::to_string(key.sourceBytes) + "\nmodified " +
           std::to_string(key.sourceModified.isValid() ? key.sourceModified.toMSecsSinceEpoch() : -1) + "\nsize " +
           std::to_string(key.size.width()) + "x" + std::to_string(key.size.height()) + "\n" + buildStamp() + "\n";
}

std::uint32_t crcOf(const std::string& key, const uchar* pixels, std::uint64_t pixelBytes) {
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(key.data()), static_cast<uInt>(key.size()));
    // In pieces that zlib's 32-bit lengths take.
    constexpr std::uint64_t kPiece = 1u << 30;
    for (std::uint64_t at = 0; at < pixelBytes; at += kPiece)
        crc = crc32(crc, pixels + at, static_cast<uInt>(std::min(kPiece, pixelBytes - at)));
    return static_cast<std::uint32_t>(crc);
}

bool readWhole(QFile& file, char* into, qint64 bytes) {
    while (bytes > 0) {
        const qint64 got = file.read(into, bytes);
        if (got <= 0) return false;
        into += got;
        bytes -= got;
    }
    return true;
}

}  // namespace

std::filesystem::path ReadyMade::fileFor(const Key& key) const {
    const std::size_t where = std::hash<std::string>{}(key.source.string());
    char name[64];
    std::snprintf(name, sizeof name, "-%016zx-%dx%d.pixels", where, key.size.width(), key.size.height());
    return folder_ / (key.source.stem().string() + name);
}

QImage ReadyMade::read(const Key& key) const {
    if (folder_.empty() || key.size.isEmpty()) return {};
    QFile file(QString::fromStdString(fileFor(key).string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    Header header{};
    if (!readWhole(file, reinterpret_cast<char*>(&header), sizeof header) || header.magic != kMagic) return {};
    const std::string expected = keyText(key);
    if (header.keyBytes != expected.size() || header.width != key.size.width() ||
        header.height != key.size.height() || header.format != static_cast<std::uint32_t>(kFormat))
        return {};
    std::string stored(header.keyBytes, '\0');
    if (!readWhole(file, stored.data(), static_cast<qint64>(stored.size())) || stored != expected) return {};
    QImage picture(key.size, kFormat);
    if (picture.isNull() || header.bytesPerLine != picture.bytesPerLine() ||
        header.pixelBytes != static_cast<std::uint64_t>(picture.sizeInBytes()) ||
        file.size() != static_cast<qint64>(sizeof header + header.keyBytes + header.pixelBytes))
        return {};
    if (!readWhole(file, reinterpret_cast<char*>(picture.bits()), static_cast<qint64>(header.pixelBytes))) return {};
    if (crcOf(stored, picture.constBits(), header.pixelBytes) != header.crc) return {};
    return picture;
}

bool ReadyMade::write(const Key& key, const QImage& picture) const {
    if (folder_.empty() || picture.format() != kFormat || picture.size() != key.size || key.size.isEmpty()) return false;
    std::error_code error;
    // The owner's only, as the app's other folders and files (app_folders.h).
    if (std::filesystem::create_directories(folder_, error))
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, error);
    if (error) return false;
    const std::string text = keyText(key);
    Header header{};
    header.magic = kMagic;
    header.keyBytes = static_cast<std::uint32_t>(text.size());
    header.width = picture.width();
    header.height = picture.height();
    header.bytesPerLine = static_cast<std::int32_t>(picture.bytesPerLine());
    header.format = static_cast<std::uint32_t>(kFormat);
    header.pixelBytes = static_cast<std::uint64_t>(picture.sizeInBytes());
    header.crc = crcOf(text, picture.constBits(), header.pixelBytes);
    QSaveFile file(QString::fromStdString(fileFor(key).string()));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.write(reinterpret_cast<const char*>(picture.constBits()), static_cast<qint64>(header.pixelBytes));
    return file.commit();
}

}  // namespace qtplatform

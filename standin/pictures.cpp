#include "pictures.h"

#include "auth.h"

#include <fcntl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <regex>

namespace standin {

bool valid_picture_name(std::string_view name) {
    static const std::regex pattern("^[A-Za-z0-9_-]{1,64}\\.(jpg|png)$");
    // The longest name is 64 characters plus a 4-character ending, 68 in all, so anything longer
    // is turned away before the regex runs. The pattern allows no slash and no dot but that of the
    // ending.
    return name.size() <= 68 && std::regex_match(name.begin(), name.end(), pattern);
}

std::optional<PictureKind> picture_kind(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF") return PictureKind::Jpeg;
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return PictureKind::Png;
    return std::nullopt;
}

Pictures::Pictures(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string Pictures::url(std::string_view name) const {
    if (!valid_picture_name(name)) return {};
    return base_url_ + std::string(name);
}

bool Pictures::exists(std::string_view name) const {
    std::error_code error;
    // The overload with an error code returns false for a missing or unreadable path instead of
    // throwing.
    return valid_picture_name(name) && std::filesystem::is_regular_file(folder_ / std::string(name), error);
}

std::optional<std::string> Pictures::read(std::string_view name) const {
    if (!exists(name)) return std::nullopt;
    std::ifstream in(folder_ / std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string new_picture_name(PictureKind kind) {
    const std::string extension = kind == PictureKind::Jpeg ? ".jpg" : ".png";
    // For screenshots that must be the same at every run: numbered names, in upload order.
    if (const char* names = std::getenv("ORVANI_STANDIN_PICTURE_NAMES"); names && std::string_view(names) == "numbered") {
        static std::atomic<unsigned> uploaded{0};
        char number[33];
        std::snprintf(number, sizeof number, "%032u", ++uploaded);
        return "p" + std::string(number) + extension;
    }
    return "p" + random_hex(16) + extension;
}

bool Pictures::store_as(std::string_view name, std::string_view bytes) {
    if (!valid_picture_name(name)) return false;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    // Written beside the final name first, so that a reader never sees half a picture.
    const auto final_path = folder_ / std::string(name);
    // The leading dot and the ".part" ending fail `valid_picture_name`, so a partial file can't be
    // read as a picture. The random part keeps two writers of the same name apart.
    const auto partial_path = folder_ / ("." + std::string(name) + "." + random_hex(4) + ".part");
    const int fd = ::open(partial_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // `close` stands first so that the file is closed even after a short write.
    if (::close(fd) != 0 || written != bytes.size()) {
        std::filesystem::remove(partial_path, error);
        return false;
    }
    // Both paths are in the same folder, so the rename replaces an existing picture of that name
    // in one step.
    std::filesystem::rename(partial_path, final_path, error);
    if (error) {
        std::filesystem::remove(partial_path, error);
        return false;
    }
    return true;
}

void Pictures::remove(std::string_view name) {
    if (!valid_picture_name(name)) return;
    std::error_code ignored;
    std::filesystem::remove(folder_ / std::string(name), ignored);
}

}  // namespace standin

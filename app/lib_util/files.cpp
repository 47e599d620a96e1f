#include "files.h"

#include <fstream>
#include <stdexcept>

namespace orvani::lib_util {

void deleteAllFile(engine::Platform& platform) {
    for (const auto& entry : platform.listFolder(engine::Folder::Caches)) {
        if (entry.isFolder) continue;
        const std::string error = platform.removeFile(platform.pathFor(entry.name, engine::Folder::Caches));
        if (error.empty())
            platform.log(entry.name + " removed");
        else
            platform.log("Error removing file: " + entry.name + ":" + error);
    }
}

bool fileExists(const engine::Platform& platform, const std::string& name, std::optional<engine::Folder> folder) {
    if (name.empty()) throw std::invalid_argument("fileName is missing");
    const auto path = platform.pathFor(name, folder.value_or(engine::Folder::Package));
    std::ifstream in(path, std::ios::binary);
    // Some standard libraries open a folder as a stream without an error, so folders are ruled out
    // separately.
    return in.good() && !std::filesystem::is_directory(path);
}

bool isPlainFileName(const std::string& name) {
    // Only the whole names "." and ".." are refused, so "a..b.jpg" passes while "a/b.jpg" does
    // not.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

void clearPhotoCache(engine::Platform& platform, const std::string& scratch) {
    if (!fileExists(platform, scratch, engine::Folder::Caches)) return;
    const std::string error = platform.removeFile(platform.pathFor(scratch, engine::Folder::Caches));
    if (!error.empty()) platform.log("Error removing file: " + scratch + ":" + error);
}

}  // namespace orvani::lib_util

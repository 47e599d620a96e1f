#include "platform.h"

#include <system_error>

namespace engine {

size_t alertCancelIndex(const AlertSpec& alert, size_t count) {
    if (alert.cancelButton && *alert.cancelButton < count) return *alert.cancelButton;
    return count == 0 ? 0 : count - 1;
}

double phoneKeyboardShare(Keyboard keyboard) {
    return keyboard == Keyboard::Number || keyboard == Keyboard::Phone ? 0.34 : 0.4;
}

size_t alertDefaultIndex(const AlertSpec& alert, size_t count) {
    return alert.defaultButton && *alert.defaultButton < count ? *alert.defaultButton : 0;
}

std::vector<FolderEntry> Platform::listFolder(Folder folder) const {
    std::vector<FolderEntry> entries;
    std::error_code error;
    // A folder that cannot be opened yields an end iterator, so the list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folderPath(folder), error)) {
        std::error_code kindError;
        entries.push_back({entry.path().filename().string(), entry.is_directory(kindError)});
    }
    return entries;
}

std::string Platform::removeFile(const std::filesystem::path& file) {
    std::error_code error;
    // Removing a missing file returns false without setting an error, so that case needs its own
    // message.
    if (!std::filesystem::remove(file, error) && !error) return "no such file";
    return error ? error.message() : "";
}

std::string Platform::renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error ? error.message() : "";
}

}  // namespace engine

// A folder tree for one test: new, empty documents and caches folders under the system's
// temporary folder, deleted with everything in them when the object goes, and a package folder
// that is used in place (by default the checkout, whose assets/ are the app's pictures).
#pragma once

#include <filesystem>
#include <string>

namespace fake {

// The checkout root the build was configured from.
std::filesystem::path checkoutFolder();
// The whole content of a file, as bytes; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& file);

class TempFolders {
public:
    explicit TempFolders(std::filesystem::path package = checkoutFolder());
    ~TempFolders();
    TempFolders(TempFolders&& other) noexcept;
    TempFolders& operator=(TempFolders&&) = delete;
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path documents() const { return root_ / "documents"; }
    std::filesystem::path caches() const { return root_ / "caches"; }
    const std::filesystem::path& package() const { return package_; }

private:
    std::filesystem::path root_;  // empty once moved from
    std::filesystem::path package_;
};

}  // namespace fake

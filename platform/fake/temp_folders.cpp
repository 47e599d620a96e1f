#include "temp_folders.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include <stdlib.h>

namespace fake {

std::filesystem::path checkoutFolder() { return ORVANI_SOURCE_DIR; }

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TempFolders::TempFolders(std::filesystem::path package) : package_(std::move(package)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvani-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so pattern holds the real path only
    // after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    root_ = pattern;
    std::filesystem::create_directory(documents());
    std::filesystem::create_directory(caches());
}

TempFolders::~TempFolders() {
    if (root_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// exchange is certain to empty the source, which a plain move of a path does not promise;
// otherwise both destructors could delete the tree.
TempFolders::TempFolders(TempFolders&& other) noexcept
    : root_(std::exchange(other.root_, {})), package_(std::move(other.package_)) {}

}  // namespace fake

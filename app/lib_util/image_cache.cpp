/*
 * Shows a picture from the caches folder, or starts its download when it is not there yet.
 * loadImageAndCache chooses the file or the download, and show loads, fits, places and inserts the
 * picture. The files on disk are the only state kept between calls. A null result means that
 * nothing was inserted, whether a download has started or not.
 */
#include "image_cache.h"

#include "files.h"

#include <cstdio>

namespace orvani::lib_util {

namespace {

constexpr const char* kDefaultPicture = "assets/avatar-sample.jpg";

std::shared_ptr<engine::Image> show(engine::Platform& platform, engine::Group& group, const std::filesystem::path& file,
                                    double x, double y, double width, double height) {
    auto picture = engine::Image::load(file);
    // Loading comes before any change to the group, so a bad file leaves the group as it was.
    if (!picture) {
        platform.log("loadImageAndCache: " + file.filename().string() + " is no picture");
        return nullptr;
    }
    char size[64];
    std::snprintf(size, sizeof size, "%gx%g", width, height);
    platform.log("loadImageAndCache: fit " + file.filename().string() + " to " + size);
    fitImage(width, height, *picture);
    picture->x = x;
    picture->y = y;
    group.insert(picture);
    return picture;
}

}  // namespace

void cacheImage(engine::Platform& platform, const std::string& address, const std::string& name,
                DownloadListener listener) {
    platform.log("cacheImage: " + name + " from " + address);
    platform.download(address, name, std::move(listener));
}

std::shared_ptr<engine::Image> loadImageAndCache(engine::Platform& platform, engine::Group& group,
                                                 const std::string& address, const std::string& name, double x,
                                                 double y, double width, double height, DownloadListener listener) {
    platform.log("loadImageAndCache: " + name);
    // This has to come before fileExists, which throws on an empty name, and before a download
    // that would write under the name.
    if (!isPlainFileName(name)) return nullptr;
    const bool cached = fileExists(platform, name, engine::Folder::Caches);
    if (address.empty()) {
        const auto file = cached ? platform.pathFor(name, engine::Folder::Caches)
                                 : platform.pathFor(kDefaultPicture, engine::Folder::Package);
        return show(platform, group, file, x, y, width, height);
    }
    // The listener is used on this path only; with a cached file it is dropped uncalled, and the
    // caller works with the returned picture instead.
    if (!cached) {
        cacheImage(platform, address, name, std::move(listener));
        return nullptr;
    }
    return show(platform, group, platform.pathFor(name, engine::Folder::Caches), x, y, width, height);
}

// For a 50 × 50 target, a 200 × 100 picture becomes 100 × 50 and a 100 × 200 one 50 × 100, so the
// longer side reaches past the target. Sizes of zero or less take the first branch, which keeps
// them out of the divisions.
void fitImage(double width, double height, engine::Image& picture) {
    const auto [W, H] = picture.naturalSize();
    if (W <= 0 || H <= 0 || W == H) {
        picture.width = width;
        picture.height = height;
    } else if (W > H) {
        picture.width = height * W / H;
        picture.height = height;
    } else {
        picture.width = width;
        picture.height = width * H / W;
    }
}

}  // namespace orvani::lib_util

#include "avatar.h"

#include "image_cache.h"

#include <algorithm>

namespace orvani::lib_util {

namespace {

constexpr const char* kMask = "assets/circlemask.png";
constexpr const char* kRing = "assets/ring.png";
constexpr double kRingMargin = 4;

void addRing(engine::Platform& platform, engine::Group& group, double width, double height) {
    engine::newImage(group, platform.pathFor(kRing, engine::Folder::Package), width + kRingMargin,
                     height + kRingMargin);
}

}  // namespace

void addAvatarMask(engine::Platform& platform, engine::Image& picture, double diameter) {
    const auto mask = platform.pathFor(kMask, engine::Folder::Package);
    // The white disc fills the mask picture (200 × 200 points).
    const double side = engine::pictureSize(mask).value_or(engine::Size{200, 200}).width;
    picture.mask = mask;
    picture.maskScaleX = picture.maskScaleY = diameter / side;
    picture.x = 0;
    picture.y = 0;
}

std::shared_ptr<engine::Group> createAvatar(engine::Engine& engine, const std::string& address,
                                            const std::string& name, double x, double y, double width,
                                            double height, std::string_view kind) {
    engine::Platform& platform = engine.platform();
    // The circle is as wide as the avatar's shorter side, which fitImage gives every picture.
    const double diameter = std::min(width, height);

    auto group = engine::Group::make();
    group->x = x;
    group->y = y;

    const char* placeholder = kind == "shop" ? "assets/shop-icon.png" : "assets/avatar-sample.jpg";
    auto placeholderPicture =
        engine::newImage(*group, platform.pathFor(placeholder, engine::Folder::Package), width, height);
    addAvatarMask(platform, *placeholderPicture, diameter);

    // The engine lives as long as the app; the avatar itself is held only weakly, since the row
    // or screen it sits on may be gone before the download ends.
    auto listener = [&engine, avatar = engine::weak(group), name, width, height,
                     diameter](const engine::DownloadEvent& event) {
        engine::Platform& platform = engine.platform();
        if (event.isError) {
            platform.log("Network error - download failed");
            return;
        }
        if (event.phase != engine::DownloadEvent::Phase::Ended) return;
        auto group = avatar.lock();
        if (!group) return;
        auto picture = engine::Image::load(platform.pathFor(name, engine::Folder::Caches));
        if (!picture) {
            platform.log("createAvatar: " + name + " is no picture");
            return;
        }
        picture->alpha = 0;
        fitImage(width, height, *picture);
        addAvatarMask(platform, *picture, diameter);
        addRing(platform, *group, width, height);
        group->insert(picture);
        engine::TweenSpec fadeIn;  // over the platform's default duration
        fadeIn.alpha = 1;
        engine.tweens().to(picture, std::move(fadeIn));
    };

    if (auto picture = loadImageAndCache(platform, *group, address, name, 0, 0, width, height, listener)) {
        addAvatarMask(platform, *picture, diameter);
        addRing(platform, *group, width, height);
        group->toFront(*picture);
    }
    return group;
}

}  // namespace orvani::lib_util

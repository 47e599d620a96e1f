// Circular avatars: a group that shows the placeholder of its kind at once and the real picture
// as soon as its file is in the picture cache. From bottom to top, all centred on the group's
// origin: the placeholder, then (once a picture is there) the ring and the picture, both cut by
// the circular mask. The placeholder stays under the picture.
#pragma once

#include "engine/display.h"
#include "engine/engine.h"
#include "engine/platform.h"

#include <memory>
#include <string>
#include <string_view>

namespace orvani::lib_util {

// Sets the circular mask on the picture, sized to a disc of `diameter` points (100: the mask at
// half its size) and centred on it, and moves the picture to its parent's origin.
void addAvatarMask(engine::Platform& platform, engine::Image& picture, double diameter = 100);

// Builds an avatar at (x, y) for the picture `name` of the cache, downloading it from `address`
// when it is not cached yet. Kind "shop" has the shop placeholder, any other the person's. The
// caller inserts the group; once it is removed, a download that ends later adds nothing (the
// file stays in the cache).
std::shared_ptr<engine::Group> createAvatar(engine::Engine& engine, const std::string& address,
                                            const std::string& name, double x, double y, double width = 100,
                                            double height = 100, std::string_view kind = "");

}  // namespace orvani::lib_util

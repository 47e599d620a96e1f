// The picture cache: pictures downloaded from the service, kept as plain files in the caches
// folder under the picture's file name on the service, and shown from there instead of being
// downloaded again. The cache has no index and no expiry; the launch empties the folder.
#pragma once

#include "engine/display.h"
#include "engine/platform.h"

#include <functional>
#include <memory>
#include <string>

namespace orvani::lib_util {

using DownloadListener = std::function<void(const engine::DownloadEvent&)>;

// Starts the download of `address` into the caches file `name`; every event of it goes to the
// listener, later, on the event thread. Returns at once.
void cacheImage(engine::Platform& platform, const std::string& address, const std::string& name,
                DownloadListener listener);

// The picture of `name`, fitted to width × height, placed at (x, y) and inserted into the group:
//   - empty address: the cached file of that name, or else "assets/avatar-sample.jpg";
//   - cached name: the cached file, whatever the address (no download is made);
//   - otherwise: starts cacheImage with the listener and gives nothing; the listener shows it.
// Also gives nothing, and downloads nothing, when the name is empty or no plain file name, or
// when the file is no picture.
std::shared_ptr<engine::Image> loadImageAndCache(engine::Platform& platform, engine::Group& group,
                                                 const std::string& address, const std::string& name, double x,
                                                 double y, double width, double height, DownloadListener listener);

// Scales the picture so that its shorter side takes the target size and its longer side keeps
// the picture's proportions (a square picture becomes width × height). A picture of unknown
// size is shown at width × height.
void fitImage(double width, double height, engine::Image& picture);

}  // namespace orvani::lib_util

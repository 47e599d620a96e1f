// The content area: the logical coordinate space in which every screen lays itself out,
// derived from the physical screen before the app starts.
#pragma once

#include "engine/geometry.h"

namespace orvani::config {

inline constexpr int kFramesPerSecond = 60;

// Logical width and height for a portrait screen of the given physical pixels.
engine::Size contentArea(int pixelWidth, int pixelHeight);

}  // namespace orvani::config

// The three measurements, each on a fresh phone against the stand-in. Each prints one line of
// `name=value` fields on standard output and returns the process's exit status.
#pragma once

#include "rig.h"

#include <filesystem>
#include <string>

namespace bench {

// `visits` times: the release on the shop's row of "my shops" to the first painted frame with
// the editor's loaded form (and to the first one after the transition), then back to the list;
// the display objects and memory after the first and after the last visit.
int measureVisits(Rig& rig, const std::string& shop, int visits);

// In the shop's editor: the shop picture chosen from the library as `photo`, to its preview on
// screen and through its upload to the stand-in; times and the peak memory of that stretch.
int measurePhoto(Rig& rig, const std::string& shop, const std::filesystem::path& photo);

}  // namespace bench

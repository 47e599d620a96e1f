// The command line of orvani-agent:
//   --device WxH      the phone screen emulated, in pixels (default 1080x1920)
//   --package DIR     the folder of the app's read-only files (default: the source tree)
//   --offscreen       render without a display
//   --position LAT,LON  a fixed position in decimal degrees, reported as a phone with a fix would
//   --nmea FILE       replay a recorded NMEA log as the phone's positions
//                     (neither: the system's own positioning, except under a tour, which
//                     reports positions itself)
//   --script FILE     run a tour (see tour.h) ...
//   --shots DIR       ... writing its screenshots into DIR
//   --frame-log FILE  write one line per frame into FILE (see frame_log.h); the environment
//                     variable ORVANI_FRAME_LOG names the file when the option is not given
//   --bench-first-frame  print the start-up times once the splash screen is painted (the status
//                     bar over it too), then end (bench/startup)
//   --help            print the usage and end
#pragma once

#include "engine/map_view.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qtplatform {

struct Options {
    int pixelWidth = 1080;
    int pixelHeight = 1920;
    std::filesystem::path package;
    bool offscreen = false;
    std::optional<engine::GeoPoint> position;
    std::optional<std::filesystem::path> nmea;
    std::optional<std::filesystem::path> script;
    std::filesystem::path shots = "shots";
    std::optional<std::filesystem::path> frameLog;
    bool benchFirstFrame = false;
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions parseOptions(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace qtplatform

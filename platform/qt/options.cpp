#include "options.h"

#include "platform/tour/coordinates.h"

#include <charconv>
#include <fstream>
#include <string>

namespace qtplatform {

const char* const kUsage =
    "usage: orvani-agent [--device WxH] [--package DIR] [--offscreen] [--position LAT,LON | --nmea FILE]\n"
    "                    [--script FILE [--shots DIR]] [--frame-log FILE] [--bench-first-frame] [--help]\n"
    "  --device WxH         the phone screen to emulate, in pixels (default 1080x1920; each side 1 to 8192)\n"
    "  --package DIR        the folder of the app's read-only files (default: the source tree)\n"
    "  --offscreen          render without a display\n"
    "  --position LAT,LON   the phone has a fix there (decimal degrees), reported every 3 seconds\n"
    "  --nmea FILE          replay a recorded NMEA log as the phone's positions\n"
    "                       (neither: the system's own positioning; under a tour, the tour's positions)\n"
    "  --script FILE        play a tour: one command a line (see the README)\n"
    "  --shots DIR          where the tour writes its screenshots and contact sheet (default shots)\n"
    "  --frame-log FILE     one line per frame with the time each kind of work took (or ORVANI_FRAME_LOG)\n"
    "  --bench-first-frame  print the start-up times once the splash screen is painted, then end\n"
    "  --help               print this and end\n";

namespace {

// The largest phone side drawn: a screen's buffer of 8192 × 8192 pixels is 256 MB, and Qt's
// painter refuses pictures much larger.
constexpr int kMaxSide = 8192;

// "1080x1920" splits at the x into 1080 and 1920. Both numbers must use up their part of the text,
// so "1080x1920px" is refused, as are "x1920" and a zero or negative side. On failure width may
// already be overwritten.
bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [wEnd, wError] = std::from_chars(begin, begin + x, width);
    auto [hEnd, hError] = std::from_chars(begin + x + 1, end, height);
    return wError == std::errc() && hError == std::errc() && wEnd == begin + x && hEnd == end && width > 0 &&
           height > 0;
}

std::optional<engine::GeoPoint> parsePosition(const std::string& text) {
    const auto comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    return tour::parseGeoPoint(text.substr(0, comma), text.substr(comma + 1));
}

bool readableFile(const std::filesystem::path& file) {
    // The file type is checked first because opening a folder as a stream can succeed on Linux.
    // With the error_code a missing path gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && std::ifstream(file, std::ios::binary).good();
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    o.package = ORVANI_PACKAGE_DIR;
    auto fail = [&parsed](std::string why) {
        parsed.error = std::move(why);
        return parsed;
    };
    bool shotsGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--bench-first-frame") {
            o.benchFirstFrame = true;
        } else if ((a == "--device" || a == "--package" || a == "--script" || a == "--shots" || a == "--position" ||
                    a == "--nmea" || a == "--frame-log") &&
                   !hasValue) {
            return fail(a + " needs a value");
        } else if (a == "--device") {
            if (!parseSize(arguments[++i], o.pixelWidth, o.pixelHeight))
                return fail("--device wants WIDTHxHEIGHT in pixels, e.g. 1080x1920");
            if (o.pixelWidth > kMaxSide || o.pixelHeight > kMaxSide)
                return fail("--device " + arguments[i] + " is larger than can be drawn: each side at most " +
                            std::to_string(kMaxSide) + " pixels");
        } else if (a == "--position") {
            o.position = parsePosition(arguments[++i]);
            if (!o.position)
                return fail("--position wants LATITUDE,LONGITUDE in decimal degrees (latitude within ±90, "
                            "longitude within ±180), e.g. 13.7563,100.5018");
        } else if (a == "--nmea") {
            o.nmea = arguments[++i];
            if (!readableFile(*o.nmea)) return fail("--nmea: cannot read the NMEA log " + o.nmea->string());
        } else if (a == "--package") {
            o.package = arguments[++i];
        } else if (a == "--script") {
            o.script = arguments[++i];
        } else if (a == "--shots") {
            o.shots = arguments[++i];
            shotsGiven = true;
        } else if (a == "--frame-log") {
            o.frameLog = arguments[++i];
        } else {
            return fail("unknown option " + a);
        }
    }
    if (o.position && o.nmea) return fail("--position and --nmea are two sources of position: give one");
    if (shotsGiven && !o.script) return fail("--shots needs --script: only a tour takes screenshots");
    return parsed;
}

}  // namespace qtplatform

#include "options.h"

#include <charconv>

namespace qtplatform {

namespace {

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

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    o.package = ORVANI_PACKAGE_DIR;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--bench-first-frame") {
            o.benchFirstFrame = true;
        } else if ((a == "--device" || a == "--package" || a == "--script" || a == "--shots") && !hasValue) {
            parsed.error = a + " needs a value";
            return parsed;
        } else if (a == "--device") {
            if (!parseSize(arguments[++i], o.pixelWidth, o.pixelHeight)) {
                parsed.error = "--device wants WIDTHxHEIGHT in pixels, e.g. 1080x1920";
                return parsed;
            }
        } else if (a == "--package") {
            o.package = arguments[++i];
        } else if (a == "--script") {
            o.script = arguments[++i];
        } else if (a == "--shots") {
            o.shots = arguments[++i];
        } else {
            parsed.error = "unknown argument " + a;
            return parsed;
        }
    }
    return parsed;
}

}  // namespace qtplatform

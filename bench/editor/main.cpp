// orvani-bench-editor: the shop editor of the real app on the Qt platform, offscreen at
// 1080 × 1920, against a running stand-in (the service address of this build) over loopback.
//
//   orvani-bench-editor --visits N [--shop NAME]
//       N visits from "my shops" to the editor and back: release-to-form times, peak memory,
//       display objects and memory after the first and the last visit
//   orvani-bench-editor --photo FILE [--shop NAME]
//       the shop picture chosen from the library as FILE: to its preview and through its upload
//   orvani-bench-editor --write-photo FILE [--size WxH] [--bytes N]
//   orvani-bench-editor --write-id-card FILE [--size WxH] [--bytes N]
//       writes a made-up shop photo (closest to N bytes) or a sample ID card as a JPEG
//
// It signs in as the first demo agent, so it wants a fresh phone (empty XDG data and cache
// folders), a keyring session and fresh demo data: bench/editor/run.sh sees to all of it.
#include "bench/common/options.h"
#include "measures.h"
#include "pictures.h"
#include "platform/qt/text_layout.h"

#include <QApplication>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: orvani-bench-editor --visits N [--shop NAME]\n"
    "       orvani-bench-editor --photo FILE [--shop NAME]\n"
    "       orvani-bench-editor --write-photo FILE [--size WxH] [--bytes N]\n"
    "       orvani-bench-editor --write-id-card FILE [--size WxH] [--bytes N]\n"
    "  --visits N           open the shop's editor N times from my shops and back: objects and memory\n"
    "  --photo FILE         pick FILE as the shop's picture: time to the preview and to the upload's end\n"
    "  --shop NAME          the demo agent's shop to open (default บ้านกาแฟนิมมาน)\n"
    "  --write-photo FILE   draw the made-up shop-front photo into FILE (JPEG)\n"
    "  --write-id-card FILE draw the made-up ID-card copy into FILE (JPEG)\n"
    "  --size WxH           the drawn picture's size in pixels (4000x3000 for a photo, 856x540 for a card)\n"
    "  --bytes N            write the JPEG at the quality that comes closest to N bytes\n";

// A shop of the first demo agent with every field filled in.
constexpr const char* kDefaultShop = "บ้านกาแฟนิมมาน";

struct Arguments {
    std::optional<int> visits;
    std::optional<std::string> photo, writePhoto, writeIdCard;
    std::string shop = kDefaultShop;
    int width = 0, height = 0;
    std::optional<std::int64_t> bytes;
    bool help = false;
    std::string error;
};

template <class Number>
bool parseNumber(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0;
}

bool parseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    return x != std::string::npos && parseNumber(std::string_view(text).substr(0, x), width) &&
           parseNumber(std::string_view(text).substr(x + 1), height);
}

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            a.help = true;
            continue;
        }
        a.error = bench::optionError(name, i + 1 < argc,
                                     {"--visits", "--photo", "--write-photo", "--write-id-card", "--shop", "--size", "--bytes"});
        if (!a.error.empty()) return a;
        const std::string value = argv[++i];
        bool understood = true;
        if (name == "--visits")
            understood = parseNumber(value, a.visits.emplace());
        else if (name == "--photo")
            a.photo = value;
        else if (name == "--write-photo")
            a.writePhoto = value;
        else if (name == "--write-id-card")
            a.writeIdCard = value;
        else if (name == "--shop")
            a.shop = value;
        else if (name == "--size")
            understood = parseSize(value, a.width, a.height);
        else if (name == "--bytes")
            understood = parseNumber(value, a.bytes.emplace());
        else
            understood = false;
        if (!understood) {
            a.error = "bad argument " + name + " " + value;
            return a;
        }
    }
    const int modes = a.visits.has_value() + a.photo.has_value() + a.writePhoto.has_value() + a.writeIdCard.has_value();
    if (!a.help && modes != 1) a.error = "give one of --visits, --photo, --write-photo and --write-id-card";
    return a;
}

int writePicture(const Arguments& a) {
    const bool photo = a.writePhoto.has_value();
    const int width = a.width ? a.width : photo ? 4000 : 856;
    const int height = a.height ? a.height : photo ? 3000 : 540;
    // The grain of a phone camera's sensor in a dim shop front.
    constexpr int kGrain = 18;
    const QImage picture = photo ? bench::shopFront(width, height, kGrain) : bench::idCard(width, height, kGrain);
    const std::string& file = photo ? *a.writePhoto : *a.writeIdCard;
    const auto written = bench::writeJpeg(picture, QString::fromStdString(file), a.bytes);
    if (!written) {
        std::fprintf(stderr, "orvani-bench-editor: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("%s %dx%d %lld bytes\n", file.c_str(), width, height, static_cast<long long>(*written));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments arguments = parseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "orvani-bench-editor: %s\n%s", arguments.error.c_str(), kUsage);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    qtplatform::keepGlyphPicturesWithinFontEngine();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvani-bench-editor"));
    if (arguments.writePhoto || arguments.writeIdCard) return writePicture(arguments);

    bench::Rig rig(ORVANI_PACKAGE_DIR);
    return arguments.visits ? bench::measureVisits(rig, arguments.shop, *arguments.visits)
                            : bench::measurePhoto(rig, arguments.shop, *arguments.photo);
}

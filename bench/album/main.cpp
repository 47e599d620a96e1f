// orvani-bench-album: the shop album of the real app on the Qt platform, offscreen at
// 1080 × 1920, against a running stand-in (the service address of this build) over loopback.
//
//   orvani-bench-album --photos N --standin-log FILE
//
// Signs in as the first demo agent, opens the demo shop "ข้าวซอยแม่ศรี" from "my shops" and its
// album twice, back to the editor in between: on the first visit the N photos come down from the
// stand-in, on the second from the phone's cache. For each visit: the release on the editor's
// album button to the first painted frame with every photo in the grid and to the first with
// every photo fully faded in, the pictures that the stand-in served meanwhile (counted in its
// log, FILE) and the peak resident memory. It wants a fresh phone, a keyring session and a
// stand-in seeded with `--album-photos N`: bench/album/run.sh sees to all of it.
#include "bench/common/options.h"
#include "memory.h"
#include "rig.h"
#include "steps.h"
#include "tree.h"

#include "engine/scene.h"
#include "platform/qt/text_layout.h"

#include <QApplication>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: orvani-bench-album --photos N --standin-log FILE\n"
    "  --photos N           the photos that the stand-in's demo album holds (run.sh starts it so)\n"
    "  --standin-log FILE   the stand-in's log, where the pictures it served are counted\n"
    "Opens the demo shop's album twice and prints the times to the grid and to every photo faded in,\n"
    "the pictures served and the peak memory of each visit (run.sh starts the stand-in).\n";
constexpr const char* kShop = "ข้าวซอยแม่ศรี";
constexpr const char* kAlbumButton = "อัพโหลดภาพเกี่ยวกับร้านค้า";
constexpr int kAlbumPatienceMs = 60'000;

// Signed in, the demo shop's editor at the end of its form, where the album's button is. The
// demo shop is the 38th of 41: at the end of the list, a slow drag back shows it whole.
std::string toTheAlbumButton() {
    std::string lines = bench::signInToTheEndOfMyShops() + "drag 160 250 160 450 2000\nwait 500\n" +
                        bench::openShop(kShop);
    for (int i = 0; i < 4; ++i) lines += "drag 312 550 312 100 300\nwait 1000\n";
    return lines + "expect text \"" + kAlbumButton + "\"\n";
}

// The pictures that the stand-in has served so far, by its log.
long picturesServed(const std::string& log) {
    std::ifstream in(log);
    long served = 0;
    for (std::string line; std::getline(in, line);) served += line.rfind("GET /pictures/", 0) == 0;
    return served;
}

struct Visit {
    double allPlacedMs = 0, allOpaqueMs = 0;
    long served = 0;
    long peakKb = 0;
};

// The album's photos in the grid: the pictures drawn from the caches folder, and of them those
// fully faded in.
struct Grid {
    int placed = 0, opaque = 0;
};

Grid gridOf(bench::Rig& rig) {
    Grid grid;
    const engine::Scene* album = rig.engine().scenes().find("view.shopalbum");
    if (!album) return grid;
    const std::filesystem::path caches = rig.platform().folderPath(engine::Folder::Caches);
    bench::walk(album->view(), [&](const engine::DisplayObject& object) {
        if (object.kind() != engine::Kind::Image) return;
        const auto& image = static_cast<const engine::Image&>(object);
        if (image.file().parent_path() != caches) return;
        ++grid.placed;
        grid.opaque += image.effectiveAlpha() >= 1;
    });
    return grid;
}

std::optional<Visit> visitAlbum(bench::Rig& rig, int photos, const std::string& log) {
    const auto button = bench::shownTextCentre(rig.engine(), kAlbumButton);
    if (!button) {
        std::fprintf(stderr, "the editor shows no album button\n");
        return std::nullopt;
    }
    const long servedBefore = picturesServed(log);
    std::optional<double> allPlaced, allOpaque;
    rig.onPaint([&] {
        if (rig.engine().scenes().currentName() != "view.shopalbum") return;
        const Grid grid = gridOf(rig);
        if (!allPlaced && grid.placed >= photos) allPlaced = rig.now();
        if (!allOpaque && grid.opaque >= photos) allOpaque = rig.now();
    });
    bench::resetPeak();
    const double released = rig.tapTimingRelease(*button);
    const bool shown = rig.waitUntil([&] { return allOpaque.has_value(); }, kAlbumPatienceMs);
    const long peak = bench::peakResidentKb();
    rig.onPaint(nullptr);
    if (!shown || !allPlaced) {
        const Grid grid = gridOf(rig);
        std::fprintf(stderr, "the album showed %d of %d photos (%d fully)\n", grid.placed, photos, grid.opaque);
        return std::nullopt;
    }
    // Anything still on its way would be counted with the next visit: none is, once all are shown.
    return Visit{*allPlaced - released, *allOpaque - released, picturesServed(log) - servedBefore, peak};
}

int measure(bench::Rig& rig, int photos, const std::string& log) {
    if (!rig.play(toTheAlbumButton())) return 1;
    const long residentBefore = bench::residentKb();
    const auto first = visitAlbum(rig, photos, log);
    if (!first) return 1;
    if (!rig.play("wait 500\ntap icon arrow_left\nexpect scene view.editshop\nwait 1000\nexpect text \"" +
                  std::string(kAlbumButton) + "\"\n"))
        return 1;
    const auto second = visitAlbum(rig, photos, log);
    if (!second) return 1;
    std::printf("photos=%d first_placed_ms=%.1f first_opaque_ms=%.1f first_served=%ld first_peak_rss_kb=%ld "
                "second_placed_ms=%.1f second_opaque_ms=%.1f second_served=%ld second_peak_rss_kb=%ld "
                "rss_before_kb=%ld\n",
                photos, first->allPlacedMs, first->allOpaqueMs, first->served, first->peakKb, second->allPlacedMs,
                second->allOpaqueMs, second->served, second->peakKb, residentBefore);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<int> photos;
    std::string log, error;
    for (int i = 1; i < argc && error.empty(); ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        error = bench::optionError(name, i + 1 < argc, {"--photos", "--standin-log"});
        if (!error.empty()) break;
        const std::string value = argv[++i];
        if (name == "--photos") {
            int count = 0;
            const auto [end, rc] = std::from_chars(value.data(), value.data() + value.size(), count);
            if (rc != std::errc() || end != value.data() + value.size() || count <= 0)
                error = "--photos takes a positive number, not " + value;
            else
                photos = count;
        } else if (name == "--standin-log") {
            log = value;
        } else {
            error = "unknown argument " + name;
        }
    }
    if (error.empty() && (!photos || log.empty())) error = "give --photos and --standin-log";
    if (!error.empty()) {
        std::fprintf(stderr, "orvani-bench-album: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    qtplatform::keepGlyphPicturesWithinFontEngine();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvani-bench-album"));
    bench::Rig rig(ORVANI_PACKAGE_DIR);
    return measure(rig, *photos, log);
}

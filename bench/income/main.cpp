// orvani-bench-income: an income screen of the app (the commission detail of a period, or the
// list of shops that owe) with a long reply, painted as the window paints it, offscreen at
// 1080 × 1920. The screens are the app's own, entered through its launch sequence; only the
// service is left out (bench_platform.h). Prints one line of numbers:
//   - from the reply's bytes (handed to the service client) to the first painted frame with rows;
//   - the process CPU time of one frame while a finger drags the list up 10 points a frame
//     (the touch, engine.frame, painting the stage into a picture of the device's size) over
//     many frames: median, 95th percentile, most; the wall time's median;
//   - the peak resident memory, and the live display objects (the whole stage walked) at the
//     first frame and at most while scrolling, which do not grow with the number of rows.
#include "bench_platform.h"
#include "replies.h"

#include "app/app.h"
#include "app/config.h"
#include "app/main.h"
#include "bench/common/frame_stats.h"
#include "bench/common/offscreen_frames.h"
#include "bench/common/options.h"
#include "engine/engine.h"
#include "platform/qt/app_folders.h"
#include "platform/qt/engine_driver.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/startup_probe.h"
#include "platform/qt/text_layout.h"

#include <QApplication>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPixelWidth = 1080;
constexpr int kPixelHeight = 1920;
constexpr double kScrollStep = 10;
constexpr double kRequestWaitMs = 5000;

constexpr const char* kUsage =
    "usage: orvani-bench-income --prepare REPLY_FILE --screen SCREEN --rows N\n"
    "       orvani-bench-income --reply REPLY_FILE --screen SCREEN [--frames F] [--shot PNG]\n"
    "SCREEN is commissiondetail (N transactions, a hundred a day) or outstandinglist (N shops).\n"
    "--prepare writes the reply; --reply measures with it (F = 600 frames by default) and saves\n"
    "the first frame with rows to PNG when asked.\n";

// What each screen is entered with, the operation it calls, and the start of a row's text.
struct ScreenCase {
    std::string scene;
    std::string operation;
    engine::Json params;
    std::string rowText;
};

std::optional<ScreenCase> screenCase(const std::string& name) {
    if (name == "commissiondetail")
        return ScreenCase{
            "view.commissiondetail", "commissiondetail", {{"period", "1"}, {"periodName", "มีนาคม 2567"}}, "ชำระ "};
    if (name == "outstandinglist")
        return ScreenCase{"view.outstandinglist", "outstandinglist", engine::Json::object(), "ค้างจ่ายรวม  "};
    return std::nullopt;
}

struct Arguments {
    bool help = false;
    std::optional<std::string> prepare, reply, shot;
    std::optional<ScreenCase> screen;
    std::string screenName;
    std::size_t rows = 0;
    int frames = 600;
    std::string error;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc && a.error.empty(); ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            a.help = true;
            return a;
        }
        a.error = bench::optionError(name, i + 1 < argc, {"--prepare", "--reply", "--shot", "--screen", "--rows", "--frames"});
        if (!a.error.empty()) break;
        const std::string value = argv[++i];
        bool understood = true;
        if (name == "--prepare") {
            a.prepare = value;
        } else if (name == "--reply") {
            a.reply = value;
        } else if (name == "--shot") {
            a.shot = value;
        } else if (name == "--screen") {
            a.screenName = value;
            a.screen = screenCase(value);
            understood = a.screen.has_value();
        } else if (name == "--rows") {
            understood = bench::parseNumber(value, a.rows) && a.rows > 0;
        } else if (name == "--frames") {
            understood = bench::parseNumber(value, a.frames) && a.frames > 0;
        } else {
            understood = false;
        }
        if (!understood) a.error = "bad option " + name + " " + value;
    }
    if (a.error.empty() && a.prepare.has_value() == a.reply.has_value()) a.error = "give either --prepare or --reply";
    if (a.error.empty() && !a.screen) a.error = "give --screen";
    if (a.error.empty() && a.prepare && a.rows == 0) a.error = "--prepare needs --rows";
    return a;
}

int prepare(const Arguments& a) {
    std::ofstream out(*a.prepare, std::ios::binary);
    out << (a.screenName == "commissiondetail" ? bench::commissionDetailReply(a.rows)
                                               : bench::outstandingListReply(a.rows));
    return out ? 0 : 1;
}

// A shop photo of its own colour, in the picture cache, so that every shop row shows its
// picture with the ring over the placeholder: the most such a row draws.
bool cacheShopPictures(const qtplatform::AppFolders& folders) {
    for (int i = 0; i < bench::kOwingPictures; ++i) {
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 15 % 360, 120, 230));
        QPainter p(&picture);
        p.setBrush(QColor::fromHsv(i * 47 % 360, 200, 160));
        p.drawEllipse(50, 50, 100, 100);
        p.end();
        const auto file = folders.caches / bench::owingPictureName(i);
        if (!picture.save(QString::fromStdString(file.string()), "JPEG", 90)) return false;
    }
    return true;
}

// The texts in the tree that `match` holds for.
std::size_t countTexts(const engine::DisplayObject& object, const std::function<bool(const std::string&)>& match) {
    if (object.kind() == engine::Kind::Text) return match(static_cast<const engine::Text&>(object).text()) ? 1 : 0;
    std::size_t count = 0;
    if (object.kind() == engine::Kind::Group)
        for (const auto& child : static_cast<const engine::Group&>(object).children())
            count += countTexts(*child, match);
    return count;
}

struct Run {
    engine::Engine& engine;
    const qtplatform::EngineDriver& driver;
    bench::BenchPlatform& platform;
};

int measure(const Arguments& a, Run run, const qtplatform::AppFolders& folders) {
    const auto body = bench::readFile(*a.reply);
    if (!body) {
        std::fprintf(stderr, "cannot read %s\n", a.reply->c_str());
        return 1;
    }
    engine::Engine& engine = run.engine;
    const engine::Size content = engine.content();
    bench::OffscreenFrames frames(engine, run.driver, kPixelWidth, kPixelHeight);
    const auto frame = [&frames] { frames.frame(); };

    // Signed in, straight onto the screen; the launch's caches folder is empty by now.
    const orvani::AppHandle app = orvani::launch(engine);
    app->myapp.memberid = "1";
    app->myapp.token = "bench";
    if (!cacheShopPictures(folders)) {
        std::fprintf(stderr, "cannot write the shop pictures into %s\n", folders.caches.c_str());
        return 1;
    }
    const ScreenCase& screenCase = *a.screen;
    engine.scenes().gotoScene(screenCase.scene, {engine::Effect::None, 0, screenCase.params});
    const double asked = bench::wallMs();
    while (!run.platform.waiting(screenCase.operation)) {
        if (bench::wallMs() - asked > kRequestWaitMs) {
            std::fprintf(stderr, "%s sent no %s request\n", screenCase.scene.c_str(), screenCase.operation.c_str());
            return 1;
        }
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    const double replyStart = bench::wallMs();
    run.platform.answer(*body);
    frame();
    const double replyToFrame = bench::wallMs() - replyStart;
    const auto isRow = [&](const std::string& text) { return text.starts_with(screenCase.rowText); };
    const std::size_t rowsFirst = countTexts(engine.stage(), isRow);
    if (rowsFirst == 0) {
        std::fprintf(stderr, "no rows after the reply\n");
        return 1;
    }
    const std::size_t objectsFirst = bench::countObjects(engine.stage());
    if (a.shot && !frames.picture().save(QString::fromStdString(*a.shot)))
        std::fprintf(stderr, "cannot write %s\n", a.shot->c_str());

    // One finger on the list, moving up 10 points a frame and never let go: no glide.
    constexpr int kFinger = 1;
    const double x = content.width / 2, y0 = content.height * 0.8;
    engine.touch({.phase = engine::TouchPhase::Began, .id = kFinger, .x = x, .y = y0, .xStart = x, .yStart = y0});
    std::vector<double> cpu, wall;
    std::size_t objectsMost = objectsFirst;
    for (int i = 1; i <= a.frames; ++i) {
        const double cpu0 = bench::cpuMs();
        const double wall0 = bench::wallMs();
        engine.touch({.phase = engine::TouchPhase::Moved,
                      .id = kFinger,
                      .x = x,
                      .y = y0 - kScrollStep * i,
                      .xStart = x,
                      .yStart = y0});
        frame();
        cpu.push_back(bench::cpuMs() - cpu0);
        wall.push_back(bench::wallMs() - wall0);
        objectsMost = std::max(objectsMost, bench::countObjects(engine.stage()));
    }
    // The drag moved the list: its first row has gone.
    const bool scrolled =
        countTexts(engine.stage(), [](const std::string& text) { return text == bench::rowShopName(1); }) == 0;
    const bench::Spread cpuSpread = bench::spreadOf(cpu);
    const bench::Spread wallSpread = bench::spreadOf(wall);
    std::printf(
        "income screen=%s reply_bytes=%zu reply_to_frame_ms=%.3f rows_first=%zu frames=%d frame_cpu_median_ms=%.3f "
        "frame_cpu_p95_ms=%.3f frame_cpu_max_ms=%.3f frame_wall_median_ms=%.3f scrolled=%s peak_rss_kb=%ld "
        "objects_first=%zu objects_max=%zu\n",
        a.screenName.c_str(), body->size(), replyToFrame, rowsFirst, a.frames, cpuSpread.median, cpuSpread.p95,
        cpuSpread.most, wallSpread.median, scrolled ? "yes" : "no", qtplatform::StartupProbe::peakRssKb(), objectsFirst,
        objectsMost);
    std::fflush(stdout);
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
        std::fprintf(stderr, "orvani-bench-income: %s\n%s", arguments.error.c_str(), kUsage);
        return 2;
    }
    if (arguments.prepare) return prepare(arguments);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    qtplatform::keepGlyphPicturesWithinFontEngine();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvani-bench-income"));
    const auto folders = qtplatform::AppFolders::standard(ORVANI_PACKAGE_DIR);
    qtplatform::QtPlatform real(kPixelWidth, kPixelHeight, folders);
    bench::BenchPlatform platform(real);
    engine::Engine engine(platform, orvani::config::contentArea(kPixelWidth, kPixelHeight));
    real.attach(engine);
    qtplatform::EngineDriver driver(engine);
    real.setDriver(driver);
    // The network is up, as it is long before the agent opens a list.
    real.loadNetworkNow();
    const int status = measure(arguments, {engine, driver, platform}, folders);
    real.shutDown();
    return status;
}

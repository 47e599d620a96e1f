// orvani-bench-tableview: the agent's shop list in a table view, painted as the window paints
// it, offscreen at 1080 × 1920. Prints one line of numbers:
//   - from the process's exec (ORVANI_BENCH_T0, see platform/qt/startup_probe.h) to the first
//     painted frame with rows, and from the reply's bytes (start of decoding) to that frame;
//   - the process CPU time of one frame (scrollToY 10 points further, engine.frame, painting the
//     stage into a picture of the device's size) over many frames: median, 95th percentile, most;
//   - the peak resident memory, and the live display objects (the whole stage walked), which
//     stay the same whatever the number of rows.
//
//   orvani-bench-tableview --prepare REPLY_FILE --rows N   writes a reply of N shops and the shop
//                                                         pictures into the caches folder
//   orvani-bench-tableview --reply REPLY_FILE [--frames F] [--shot PNG]
//                                                         measures (F = 600 by default), and
//                                                         saves the first frame with rows
//
// The pictures are in the cache before the run, so every row shows its shop's picture with the
// ring, over the placeholder: the most a shop row ever draws.
#include "shop_list.h"
#include "shop_row.h"

#include "bench/common/frame_stats.h"
#include "bench/common/offscreen_frames.h"
#include "bench/common/options.h"

#include "app/config.h"
#include "engine/engine.h"
#include "engine/widgets/table_view.h"
#include "platform/qt/app_folders.h"
#include "platform/qt/engine_driver.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/startup_probe.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kPixelWidth = 1080;
constexpr int kPixelHeight = 1920;
constexpr double kScrollStep = 10;
// The shop list's tab: below the home screen's bars and the count strip, down to 60 points
// above the bottom edge.
constexpr double kTabTop = 124;
constexpr double kCountStripHeight = 30;
constexpr double kBottomGap = 60;

struct Arguments {
    std::optional<std::string> prepare;  // the reply file to write
    std::optional<std::string> reply;    // the reply file to measure with
    std::optional<std::string> shot;     // where to save the first frame with rows
    std::size_t rows = 0;
    int frames = 600;
    std::string error;
};

Arguments parseArguments(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            a.error = name + " needs a value";
            return a;
        }
        const std::string value = argv[++i];
        bool understood = true;
        if (name == "--prepare")
            a.prepare = value;
        else if (name == "--reply")
            a.reply = value;
        else if (name == "--shot")
            a.shot = value;
        else if (name == "--rows")
            understood = bench::parseNumber(value, a.rows);
        else if (name == "--frames")
            understood = bench::parseNumber(value, a.frames) && a.frames > 0;
        else
            understood = false;
        if (!understood) {
            a.error = "bad argument " + name + " " + value;
            return a;
        }
    }
    if (a.prepare.has_value() == a.reply.has_value()) a.error = "give either --prepare FILE --rows N or --reply FILE";
    return a;
}

// A made-up shop photo: a gradient sky over a coloured shop front.
QImage shopPicture(int index) {
    QImage picture(200, 200, QImage::Format_RGB32);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor::fromHsv(index * 15 % 360, 90, 250));
    sky.setColorAt(1, QColor::fromHsv((index * 15 + 40) % 360, 160, 200));
    p.fillRect(picture.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((index * 47) % 360, 200, 180));
    p.drawRect(40, 90, 120, 90);
    p.setBrush(Qt::white);
    p.drawRect(60, 120, 35, 60);
    p.drawRect(110, 110, 35, 30);
    return picture;
}

int prepare(const Arguments& a, const qtplatform::AppFolders& folders) {
    for (int i = 0; i < bench::kShopPictures; ++i) {
        const auto file = folders.caches / bench::shopPictureName(i);
        if (!shopPicture(i).save(QString::fromStdString(file.string()), "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    std::ofstream out(*a.prepare, std::ios::binary);
    out << bench::makeShopListReply(a.rows);
    return out ? 0 : 1;
}

std::string countText(std::size_t count) { return "ทั้งหมด " + std::to_string(count) + " ร้านค้า"; }

int measure(const Arguments& a, const qtplatform::StartupProbe& startup, engine::Engine& engine,
            const qtplatform::EngineDriver& driver) {
    const auto body = bench::readFile(*a.reply);
    if (!body) {
        std::fprintf(stderr, "cannot read %s\n", a.reply->c_str());
        return 1;
    }
    const engine::Size content = engine.content();

    bench::OffscreenFrames frames(engine, driver, kPixelWidth, kPixelHeight);
    const auto frame = [&frames] { frames.frame(); };

    // The shop list's tab as the home screen holds it, before the reply.
    auto tab = engine::newGroup(engine.stage());
    auto background = engine::newRect(*tab, content.width / 2, content.height / 2, content.width, content.height);
    background->fill = engine::Color::rgb255(230, 234, 237);
    auto strip = engine::newRect(*tab, 0, kTabTop, content.width, kCountStripHeight);
    strip->anchorX = strip->anchorY = 0;
    auto count = engine::newText(*tab, countText(0), content.width / 2, kTabTop + kCountStripHeight / 2,
                                 {engine::Font::system(), 14});
    count->color = engine::Color::rgb255(128, 128, 128);
    std::vector<bench::ShopRecord> shops;
    const double tableTop = kTabTop + kCountStripHeight;
    const engine::TableView table = engine::newTableView(
        engine, *tab,
        {.left = 0,
         .top = tableTop,
         .width = content.width,
         .height = content.height - kBottomGap - tableTop,
         .onRowRender = [&engine, &shops](const std::shared_ptr<engine::Group>& row, const engine::TableRow& info) {
             bench::drawShopRow(engine, *row, shops[static_cast<std::size_t>(info.data)], info.width);
         }});
    frame();

    // The reply's bytes are here: decode, fill the table, paint.
    const double replyStart = bench::wallMs();
    shops = bench::decodeShopList(*body);
    for (std::size_t i = 0; i < shops.size(); ++i)
        table.insertRow({.height = bench::kShopRowHeight,
                         .lineColor = engine::Color::black(0.1),
                         .data = static_cast<std::int64_t>(i)});
    count->setText(countText(shops.size()));
    frame();
    const double replyToFrame = bench::wallMs() - replyStart;
    const double sinceMain = startup.sinceMainMs();
    const std::size_t objectsFirst = bench::countObjects(engine.stage());
    if (a.shot && !frames.picture().save(QString::fromStdString(*a.shot)))
        std::fprintf(stderr, "cannot write %s\n", a.shot->c_str());

    std::vector<double> cpu, wall;
    std::size_t objectsMost = objectsFirst;
    for (int i = 0; i < a.frames; ++i) {
        const double cpu0 = bench::cpuMs();
        const double wall0 = bench::wallMs();
        table.scrollToY(table.contentOffset() + kScrollStep);
        frame();
        cpu.push_back(bench::cpuMs() - cpu0);
        wall.push_back(bench::wallMs() - wall0);
        objectsMost = std::max(objectsMost, bench::countObjects(engine.stage()));
    }

    const bench::Spread cpuSpread = bench::spreadOf(cpu);
    const bench::Spread wallSpread = bench::spreadOf(wall);
    char preMain[32] = "na";
    if (startup.preMainMs()) std::snprintf(preMain, sizeof preMain, "%.3f", *startup.preMainMs());
    std::printf(
        "tableview rows=%zu pre_main_ms=%s start_to_frame_ms=%.3f reply_to_frame_ms=%.3f frames=%d "
        "frame_cpu_median_ms=%.3f frame_cpu_p95_ms=%.3f frame_cpu_max_ms=%.3f frame_wall_median_ms=%.3f "
        "frame_wall_p95_ms=%.3f scrolled_to=%.0f peak_rss_kb=%ld objects_first=%zu objects_max=%zu\n",
        shops.size(), preMain, startup.preMainMs().value_or(0) + sinceMain, replyToFrame, a.frames, cpuSpread.median,
        cpuSpread.p95, cpuSpread.most, wallSpread.median, wallSpread.p95, table.contentOffset(),
        qtplatform::StartupProbe::peakRssKb(), objectsFirst, objectsMost);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const qtplatform::StartupProbe startup;
    const Arguments arguments = parseArguments(argc, argv);
    if (!arguments.error.empty()) {
        std::fprintf(stderr,
                     "orvani-bench-tableview: %s\n"
                     "usage: orvani-bench-tableview --prepare REPLY_FILE --rows N\n"
                     "       orvani-bench-tableview --reply REPLY_FILE [--frames F] [--shot PNG]\n",
                     arguments.error.c_str());
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvani-bench-tableview"));
    const auto folders = qtplatform::AppFolders::standard(ORVANI_PACKAGE_DIR);
    if (arguments.prepare) return prepare(arguments, folders);

    qtplatform::QtPlatform platform(kPixelWidth, kPixelHeight, folders);
    engine::Engine engine(platform, orvani::config::contentArea(kPixelWidth, kPixelHeight));
    qtplatform::EngineDriver driver(engine);
    platform.setDriver(driver);
    const int status = measure(arguments, startup, engine, driver);
    platform.shutDown();
    return status;
}

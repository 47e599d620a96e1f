// orvani-bench-tableview: the agent's shop list as the app shows it (the list tab of
// app/view/invitelist.cpp, through the app's service client), painted as the window paints it,
// offscreen at 1080 × 1920. The request goes nowhere: the benchmark hands the client the
// reply's bytes as the network would. Prints one line of numbers:
//   - from the process's exec (ORVANI_BENCH_T0, see platform/qt/startup_probe.h) to the first
//     painted frame with rows, and from the reply's bytes to that frame: the decoding off the
//     event thread (as the network's transfer thread does it), the reply's event (the client's
//     log, the tab's handling, the rows in view) and the frame after it (the engine's frame,
//     painting the stage into a picture of the device's size) apart;
//     The reply's bytes come in while the tab waits for them, at the pace of a link of
//     --link MBIT (100 by default; 0 hands them over all at once), piece by piece as the
//     network's transfer thread collects them, telling the service client as they grow, and
//     "from the reply's bytes" is from the last of them;
//   - from the reply's bytes to the first frame with every picture in view drawn: the window's
//     cache reads and makes the pictures on worker threads, and their results come back as events
//     (taken in here as the event loop would, between frames);
//   - leaving the tab (its group removed, as the home screen does, and a frame);
//   - the decoding alone (json::decode of the same bytes, the fastest of a few);
//   - the process CPU time of one frame while a finger drags the list up 10 points a frame
//     (the events that came in, the touch, engine.frame, painting) over many frames: median,
//     95th percentile, most; and the same for the event thread's CPU time alone (the pictures'
//     workers left out);
//   - the peak resident memory at the first frame with rows, the resident memory then, and the
//     live display objects (the whole stage walked), which stay the same whatever the number
//     of rows.
//
//   orvani-bench-tableview --prepare REPLY_FILE --rows N   writes a reply of N shops and the shop
//                                                         pictures into the caches folder
//   orvani-bench-tableview --reply REPLY_FILE [--frames F] [--link MBIT] [--shot PNG]
//                                                         measures (F = 600 by default), and
//                                                         saves the first frame with every
//                                                         picture drawn
//
// The pictures are in the cache before the run, so every row shows its shop's picture with the
// ring, over the placeholder: the most a shop row ever draws. The home screen's bars around the
// tab are not drawn.
#include "shop_list.h"

#include "app/app.h"
#include "app/config.h"
#include "app/json_read.h"
#include "app/view/tab_content.h"
#include "bench/common/held_requests_platform.h"
#include "bench/common/options.h"
#include "engine/engine.h"
#include "platform/qt/app_folders.h"
#include "platform/qt/clocks.h"
#include "platform/qt/engine_driver.h"
#include "platform/qt/frame_painter.h"
#include "platform/qt/letterbox.h"
#include "platform/qt/picture_cache.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/startup_probe.h"
#include "platform/qt/text_layout.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <chrono>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::HeldRequestsPlatform;

constexpr int kPixelWidth = 1080;
constexpr int kPixelHeight = 1920;
constexpr double kScrollStep = 10;
// The shop list's tab: below the home screen's bars, down to its bottom edge.
constexpr double kTabTop = 124;
// Where the finger starts its drag: inside the list, near its bottom.
constexpr double kDragX = 160;
constexpr double kDragStartY = 450;

struct Arguments {
    std::optional<std::string> prepare;  // the reply file to write
    std::optional<std::string> reply;    // the reply file to measure with
    std::optional<std::string> shot;     // where to save the first frame with rows
    std::size_t rows = 0;
    int frames = 600;
    double linkMbit = 100;
    bool help = false;
    std::string error;
};

constexpr const char* kUsage =
    "usage: orvani-bench-tableview --prepare REPLY_FILE --rows N\n"
    "       orvani-bench-tableview --reply REPLY_FILE [--frames F] [--link MBIT] [--shot PNG]\n"
    "  --link MBIT: the reply comes in at MBIT megabits a second (default 100); 0: all at once\n";

Arguments parseArguments(int argc, char** argv) {
    using bench::parseNumber;
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            a.help = true;
            return a;
        }
        if (name != "--prepare" && name != "--reply" && name != "--shot" && name != "--rows" && name != "--frames" &&
            name != "--link") {
            a.error = "unknown option " + name;
            return a;
        }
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
            understood = parseNumber(value, a.rows);
        else if (name == "--link")
            understood = parseNumber(value, a.linkMbit) && a.linkMbit >= 0;
        else
            understood = parseNumber(value, a.frames) && a.frames > 0;
        if (!understood) {
            a.error = "bad argument " + name + " " + value;
            return a;
        }
    }
    if (a.prepare.has_value() == a.reply.has_value()) a.error = "give either --prepare FILE --rows N or --reply FILE";
    return a;
}

double cpuMs() { return qtplatform::clockMs(CLOCK_PROCESS_CPUTIME_ID); }
double threadCpuMs() { return qtplatform::clockMs(CLOCK_THREAD_CPUTIME_ID); }
double wallMs() { return qtplatform::clockMs(CLOCK_MONOTONIC); }

// The resident memory now, from /proc/self/statm.
long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The number in the tab's count text ("ทั้งหมด N ร้านค้า"), as text; "?" without one.
std::string shopCount(const engine::Group& group) {
    constexpr std::string_view start = "ทั้งหมด ";
    for (const auto& child : group.children()) {
        if (child->kind() == engine::Kind::Text) {
            const std::string& text = static_cast<const engine::Text&>(*child).text();
            if (text.rfind(start, 0) == 0) return text.substr(start.size(), text.find(' ', start.size()) - start.size());
        }
        if (child->kind() == engine::Kind::Group) {
            const std::string inside = shopCount(static_cast<const engine::Group&>(*child));
            if (inside != "?") return inside;
        }
    }
    return "?";
}

std::size_t countObjects(const engine::DisplayObject& object) {
    std::size_t count = 1;
    if (object.kind() == engine::Kind::Group)
        for (const auto& child : static_cast<const engine::Group&>(object).children()) count += countObjects(*child);
    return count;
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

// curl hands over at most this much of a body at a time.
constexpr std::size_t kPiece = 16 * 1024;

// The reply's bytes as the network collects them: read from the file piece by piece and
// appended as they arrive, so the text has the spare room a grown string has. With a link's
// rate, each piece comes when the link has carried it, and `grew` is told the length so far.
std::optional<std::string> collect(const std::string& file, double linkMbit, const std::function<void(std::size_t)>& grew) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string body;
    char piece[kPiece];
    const auto start = std::chrono::steady_clock::now();
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        const auto size = static_cast<std::size_t>(in.gcount());
        if (linkMbit > 0) {
            const double seconds = static_cast<double>(body.size() + size) * 8 / (linkMbit * 1e6);
            std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
        }
        body.append(piece, size);
        if (linkMbit > 0) grew(body.size());
    }
    return body;
}

std::optional<std::string> readReply(const std::string& file) { return collect(file, 0, {}); }

struct Spread {
    double median = 0, p95 = 0, most = 0;
};

Spread spreadOf(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
        return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
    };
    return {at(0.5), at(0.95), samples.back()};
}

// The application state as the launch sequence and a sign-in leave it.
void signIn(orvani::App& app) {
    orvani::MyApp& my = app.myapp;
    const engine::Size content = app.engine.content();
    my.width = content.width;
    my.height = content.height;
    my.centerX = content.width / 2;
    my.centerY = content.height / 2;
    my.apiOrvani = "localhost";
    my.api_version = "v1.0.3";
    my.api_key = "bench";
    my.memberid = 77;
    my.token = "bench-token";
    app.api.emplace(app);
}

engine::TouchEvent drag(engine::TouchPhase phase, double y) {
    return {.phase = phase, .x = kDragX, .y = y, .xStart = kDragX, .yStart = kDragStartY};
}

int measure(const Arguments& a, const qtplatform::StartupProbe& startup, engine::Engine& engine,
            HeldRequestsPlatform& network) {
    if (!std::ifstream(*a.reply)) {
        std::fprintf(stderr, "cannot read %s\n", a.reply->c_str());
        return 1;
    }
    const engine::Size content = engine.content();

    // Painted as the canvas paints itself, into a picture of the window's format and size, with
    // its pictures read and made in the background.
    qtplatform::PictureCache pictures(kPixelWidth / content.width, qtplatform::PictureCache::Work::Background);
    qtplatform::FramePainter painter;
    QImage screen(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
    const qtplatform::Letterbox letterbox = qtplatform::Letterbox::fit(screen.size(), content);
    const auto frame = [&] {
        engine.frame(wallMs());
        painter.paint(screen, engine.stage(), content, letterbox, pictures, nullptr);
    };
    // Frames as the pictures' results come in, until every picture in view is drawn; how many.
    const auto untilPicturesDrawn = [&] {
        int frames = 0;
        while (pictures.working() > 0 || pictures.hasNews() || painter.waiting()) {
            if (pictures.working() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            frame();
            ++frames;
        }
        return frames;
    };

    // The shop list's tab as the home screen holds it, before the reply.
    orvani::App app(engine);
    signIn(app);
    auto tab = engine::newGroup(engine.stage());
    auto background = engine::newRect(*tab, content.width / 2, content.height / 2, content.width, content.height);
    background->fill = engine::Color::rgb255(230, 234, 237);
    orvani::inviteList(app, 0, kTabTop, *tab);
    if (!network.waiting()) {
        std::fprintf(stderr, "the list tab sent no request\n");
        return 1;
    }
    // The reply's bytes come in on a transfer thread meanwhile.
    std::optional<std::string> body;
    const double transferStart = wallMs();
    std::thread transfer([&] {
        body = collect(*a.reply, a.linkMbit, [&](std::size_t bytes) { network.bodyGrew(bytes); });
    });
    frame();
    // The reply takes a while: by then the tab's own pictures (the placeholder) are at hand.
    untilPicturesDrawn();
    transfer.join();
    const double transferMs = wallMs() - transferStart;
    if (!body) {
        std::fprintf(stderr, "cannot read %s\n", a.reply->c_str());
        return 1;
    }

    // The reply's bytes are here, as the network hands them over: the reply's event, then a frame.
    // As the network's, the bytes are freed on the thread that read them.
    const std::size_t bytes = body->size();
    auto response = std::make_unique<engine::HttpResponse>(
        engine::HttpResponse{.completed = true, .status = 200, .hasBody = !body->empty(), .body = std::move(*body)});
    body.reset();
    const double replyStart = wallMs();
    network.readOffTheEventThread(*response);
    const double replyRead = wallMs();
    engine.dispatch([&] {
        network.answer(*response);
        response.reset();
    });
    const double replyHandled = wallMs();
    frame();
    const double replyEnd = wallMs();
    const double sinceMain = startup.sinceMainMs();
    const long peakKb = qtplatform::StartupProbe::peakRssKb();
    const long residentAtFrameKb = residentKb();
    const std::size_t objectsFirst = countObjects(engine.stage());
    const std::string count = shopCount(engine.stage());
    const int pictureFrames = untilPicturesDrawn();
    const double picturesEnd = wallMs();
    if (a.shot && !screen.save(QString::fromStdString(*a.shot))) std::fprintf(stderr, "cannot write %s\n", a.shot->c_str());

    std::vector<double> cpu, threadCpu, wall;
    std::size_t objectsMost = objectsFirst;
    engine.touch(drag(engine::TouchPhase::Began, kDragStartY));
    for (int i = 1; i <= a.frames; ++i) {
        const double cpu0 = cpuMs();
        const double threadCpu0 = threadCpuMs();
        const double wall0 = wallMs();
        QCoreApplication::processEvents();
        engine.touch(drag(engine::TouchPhase::Moved, kDragStartY - kScrollStep * i));
        frame();
        cpu.push_back(cpuMs() - cpu0);
        threadCpu.push_back(threadCpuMs() - threadCpu0);
        wall.push_back(wallMs() - wall0);
        objectsMost = std::max(objectsMost, countObjects(engine.stage()));
    }

    // The agent leaves the tab: the home screen removes its group, and the list goes with it.
    const double leaveStart = wallMs();
    tab->removeSelf();
    tab.reset();
    frame();
    const double leaveMs = wallMs() - leaveStart;

    // The decoding alone, after everything else, so that its memory stays out of the peak.
    const std::string again = readReply(*a.reply).value_or("");
    double decodeMs = 0;
    for (int i = 0; i < 3; ++i) {
        const double start = wallMs();
        const auto decoded = orvani::json::decode(again);
        const double took = wallMs() - start;
        decodeMs = i == 0 ? took : std::min(decodeMs, took);
    }

    const Spread cpuSpread = spreadOf(cpu);
    const Spread threadCpuSpread = spreadOf(threadCpu);
    const Spread wallSpread = spreadOf(wall);
    char preMain[32] = "na";
    if (startup.preMainMs()) std::snprintf(preMain, sizeof preMain, "%.3f", *startup.preMainMs());
    std::printf(
        "tableview rows=%s bytes=%zu link_mbit=%g transfer_ms=%.1f pre_main_ms=%s start_to_frame_ms=%.3f reply_to_frame_ms=%.3f reply_read_ms=%.3f reply_event_ms=%.3f "
        "reply_frame_ms=%.3f reply_to_pictures_ms=%.3f picture_frames=%d decode_ms=%.3f leave_ms=%.3f frames=%d "
        "frame_cpu_median_ms=%.3f frame_cpu_p95_ms=%.3f frame_cpu_max_ms=%.3f frame_thread_cpu_median_ms=%.3f "
        "frame_thread_cpu_p95_ms=%.3f frame_thread_cpu_max_ms=%.3f frame_wall_median_ms=%.3f frame_wall_p95_ms=%.3f "
        "frame_wall_max_ms=%.3f "
        "peak_rss_kb=%ld rss_kb=%ld objects_first=%zu objects_max=%zu\n",
        count.c_str(), bytes, a.linkMbit, transferMs, preMain, startup.preMainMs().value_or(0) + sinceMain, replyEnd - replyStart,
        replyRead - replyStart, replyHandled - replyRead, replyEnd - replyHandled, picturesEnd - replyStart,
        pictureFrames, decodeMs, leaveMs, a.frames, cpuSpread.median, cpuSpread.p95, cpuSpread.most,
        threadCpuSpread.median, threadCpuSpread.p95, threadCpuSpread.most, wallSpread.median, wallSpread.p95,
        wallSpread.most, peakKb,
        residentAtFrameKb, objectsFirst, objectsMost);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const qtplatform::StartupProbe startup;
    const Arguments arguments = parseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!arguments.error.empty()) {
        std::fprintf(stderr, "orvani-bench-tableview: %s\n%s", arguments.error.c_str(), kUsage);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    qtplatform::keepGlyphPicturesWithinFontEngine();
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvani-bench-tableview"));
    const auto folders = qtplatform::AppFolders::standard(ORVANI_PACKAGE_DIR);
    if (arguments.prepare) return prepare(arguments, folders);

    qtplatform::QtPlatform platform(kPixelWidth, kPixelHeight, folders);
    bench::HeldRequestsPlatform network(platform);
    engine::Engine engine(network, orvani::config::contentArea(kPixelWidth, kPixelHeight));
    platform.attach(engine);
    qtplatform::EngineDriver driver(engine);
    platform.setDriver(driver);
    // The network is up, as it is long before the agent opens a list.
    platform.loadNetworkNow();
    const int status = measure(arguments, startup, engine, network);
    platform.shutDown();
    return status;
}

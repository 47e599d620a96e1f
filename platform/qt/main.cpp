// orvani-agent: the Orvani agent app in a phone-shaped window (see options.h for the command
// line). Everything is made here, in the order it depends on one another, and taken down in
// the reverse order: the app before the engine, the window before the driver.
#include "engine_driver.h"
#include "frame_log.h"
#include "options.h"
#include "phone_window.h"
#include "qt_platform.h"
#include "startup_probe.h"
#include "text_layout.h"
#include "tour.h"
#include "warm_up.h"

#include "app/config.h"
#include "app/main.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// Offscreen, Qt says for every alert that it cannot raise windows; that is no news.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support"))) return;
    qtDefaultHandler(type, context, message);
}

bool containsImage(const engine::Group& group) {
    for (const auto& child : group.children()) {
        if (!child->visible) continue;
        if (child->kind() == engine::Kind::Image) return true;
        if (child->kind() == engine::Kind::Group && containsImage(static_cast<const engine::Group&>(*child)))
            return true;
    }
    return false;
}

// The splash screen is current and its content, the logo, is in the tree.
bool splashShown(engine::Engine& engine) {
    const engine::Scene* splash = engine.scenes().find("view.splash");
    return engine.scenes().currentName() == "view.splash" && splash && containsImage(splash->view());
}

// A tour reports positions itself: the system's own would make it play differently from one
// machine to the next.
qtplatform::PositionSource positionSource(const qtplatform::Options& options) {
    using Kind = qtplatform::PositionSource::Kind;
    if (options.position) return {Kind::Fixed, *options.position, {}};
    if (options.nmea) return {Kind::Nmea, {}, *options.nmea};
    return {options.script ? Kind::None : Kind::System, {}, {}};
}

}  // namespace

int main(int argc, char** argv) {
    // What the app writes (its store with the mobile number, the device identifier, pictures
    // of shops and ID cards) is the owner's only, as on a phone.
    ::umask(077);
    using namespace qtplatform;
    StartupProbe startup;
    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "orvani-agent: %s\n%s", parsed.error.c_str(), kUsage);
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const FontConfiguration fontConfiguration;

    std::optional<tour::ParsedTour> script;
    if (options.script) {
        std::ifstream in(*options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "orvani-agent: cannot read %s\n", options.script->c_str());
            return 2;
        }
        std::ostringstream text;
        text << in.rdbuf();
        script = tour::parseTour(text.str());
    }

    std::unique_ptr<FrameLog> frames;
    const char* frameLogVariable = std::getenv("ORVANI_FRAME_LOG");
    if (options.frameLog || (frameLogVariable && *frameLogVariable)) {
        std::string error;
        frames = FrameLog::open(options.frameLog.value_or(frameLogVariable), error);
        if (!frames) {
            std::fprintf(stderr, "orvani-agent: %s\n", error.c_str());
            return 2;
        }
        if (options.script) frames->watchScreenshots(options.shots);
    }

    if (options.offscreen) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qtDefaultHandler = qInstallMessageHandler(quietOffscreen);
    }
    keepGlyphPicturesWithinFontEngine();
    int qtArgc = 1;
    LoggedApplication application(qtArgc, argv);
    application.setFrameLog(frames.get());
    QApplication::setApplicationName(QStringLiteral("orvani-agent"));
    const WarmUp warmUp(fontConfiguration);
    startup.reached(StartupProbe::Stage::Application);

    QtPlatform platform(options.pixelWidth, options.pixelHeight, AppFolders::standard(options.package));
    engine::Engine engine(platform, orvani::config::contentArea(options.pixelWidth, options.pixelHeight));
    EngineDriver driver(engine);
    driver.setFrameLog(frames.get());
    platform.setDriver(driver);
    platform.setPositionSource(positionSource(options));
    PhoneWindow window(driver, platform, options.offscreen);
    platform.setWindow(&window, [&window] { window.canvas().overlaysChanged(); });
    driver.setAfterFrame([&window, &startup] {
        window.canvas().afterFrame();
        startup.reached(StartupProbe::Stage::Launch);
    });
    // What the first frame does not need is loaded once it is up. With --bench-first-frame the
    // timing is printed once the first paint that shows the splash screen has ended, the status
    // bar over it included; the app then ends without waiting for the splash screen's decision.
    // The modules start loading once the first frame is on the screen: a load under way holds the
    // dynamic loader's lock, which the end of that frame may need too.
    window.canvas().setAfterPaint([&startup, &engine, &platform, bench = options.benchFirstFrame,
                                   printed = false, modulesAsked = false]() mutable {
        if (bench && !printed && splashShown(engine)) {
            printed = true;
            startup.reached(StartupProbe::Stage::Paint);
            QTimer::singleShot(0, [&startup] {
                startup.reached(StartupProbe::Stage::Shown);
                std::printf("%s\n", startup.firstFrameLine().c_str());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        if (modulesAsked) return;
        modulesAsked = true;
        QTimer::singleShot(0, [&platform] { platform.loadModulesSoon(); });
    });

    orvani::AppHandle app;
    driver.deliver([&app, &engine] { app = orvani::launch(engine); });
    window.showWithBuffer();
    startup.reached(StartupProbe::Stage::Window);

    std::unique_ptr<Tour> tour;
    if (script) {
        // Screenshots that do not change with the time of day, nor with the moment of the shot.
        window.canvas().setFixedClock(QStringLiteral("12:00"));
        window.canvas().setStillSpinner(0);
        tour = std::make_unique<Tour>(std::move(*script), options.shots, driver, platform, window);
        tour->setFolder(options.script->parent_path().empty() ? "." : options.script->parent_path());
        tour->start();
    }

    const int status = application.exec();
    platform.shutDown();
    return status;
}

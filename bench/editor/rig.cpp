#include "rig.h"

#include "platform/qt/tour.h"

#include "app/config.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace bench {

namespace {

// As long as a tour's tap keeps the finger down.
constexpr int kTapMs = 80;
// The timer's look catches conditions that come true without a frame or a paint.
constexpr int kLookMs = 5;

}  // namespace

Rig::Rig(const std::filesystem::path& package)
    : platform_(kPixelWidth, kPixelHeight, qtplatform::AppFolders::standard(package)),
      engine_(platform_, orvani::config::contentArea(kPixelWidth, kPixelHeight)),
      driver_(engine_) {
    platform_.setDriver(driver_);
    window_ = std::make_unique<qtplatform::PhoneWindow>(driver_, platform_, true);
    platform_.setWindow(window_.get(), [this] { window_->canvas().overlaysChanged(); });
    driver_.setAfterFrame([this] {
        window_->canvas().afterFrame();
        if (frameProbe_) frameProbe_();
        if (wake_) wake_();
    });
    window_->canvas().setAfterPaint([this] {
        // The probe goes before the waiter's look, so a wait for something the probe records can
        // end at this same paint.
        if (paintProbe_) paintProbe_();
        if (wake_) wake_();
    });
    driver_.deliver([this] { app_ = orvani::launch(engine_); });
    window_->show();
}

Rig::~Rig() {
    // Probes may hold references to a measurement's locals, so none may be called by a frame or
    // paint during the shutdown.
    frameProbe_ = paintProbe_ = nullptr;
    platform_.shutDown();
}

bool Rig::play(const std::string& lines) {
    // The lines take no screenshots, but the tour writes its contact sheet: on the phone.
    qtplatform::Tour tour(tour::parseTour(lines), platform_.folderPath(engine::Folder::Caches) / "tour", driver_,
                          platform_, *window_);
    tour.start();
    return QApplication::exec() == 0;
}

bool Rig::waitUntil(const std::function<bool()>& ready, int timeoutMs) {
    if (ready()) return true;
    QEventLoop loop;
    bool met = false;
    const auto look = [&] {
        // Once met, `ready` is not asked again, even if another frame or timer tick comes before
        // the loop has ended.
        if (!met && ready()) {
            met = true;
            loop.quit();
        }
    };
    wake_ = look;
    QTimer looking;
    QObject::connect(&looking, &QTimer::timeout, &loop, look);
    looking.start(kLookMs);
    // With the loop as its context, a timeout still pending after an early success is dropped
    // together with the loop.
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.quit(); });
    loop.exec();
    // The look refers to this call's locals, so it must be gone before they are. There is one
    // slot, so waits cannot be nested.
    wake_ = nullptr;
    return met;
}

void Rig::idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.quit(); });
    loop.exec();
}

void Rig::touch(engine::TouchPhase phase, engine::Point at, double* deliveredAt) {
    engine::TouchEvent event;
    event.phase = phase;
    event.x = event.xStart = at.x;
    event.y = event.yStart = at.y;
    driver_.deliver([this, event, deliveredAt] {
        // Read before the engine handles the touch, so the app's own work on it counts in what is
        // measured from here.
        if (deliveredAt) *deliveredAt = driver_.now();
        engine_.touch(event);
    });
}

double Rig::tapTimingRelease(engine::Point at) {
    touch(engine::TouchPhase::Began, at, nullptr);
    idle(kTapMs);
    // Negative means not delivered yet; the wait below ends once the driver has run the touch and
    // written the time.
    double released = -1;
    touch(engine::TouchPhase::Ended, at, &released);
    waitUntil([&released] { return released >= 0; });
    return released;
}

}  // namespace bench

// The real app on the Qt platform, offscreen at 1080 × 1920, wired as orvani-agent wires it,
// with hooks that the benchmark's probes hang on: after every engine frame and after every
// paint of the window. The agent's steps that are not measured are played as tour lines by
// the platform's own tour driver; the measured touch is delivered here, so that its time is
// the moment the engine gets it.
#pragma once

#include "platform/qt/engine_driver.h"
#include "platform/qt/phone_window.h"
#include "platform/qt/qt_platform.h"

#include "app/main.h"

#include <functional>
#include <memory>
#include <string>

namespace bench {

class Rig {
public:
    static constexpr int kPixelWidth = 1080;
    static constexpr int kPixelHeight = 1920;

    // QApplication must exist; `package` holds the app's assets.
    explicit Rig(const std::filesystem::path& package);
    ~Rig();
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    engine::Engine& engine() { return engine_; }
    qtplatform::QtPlatform& platform() { return platform_; }
    // The engine's clock, in milliseconds.
    double now() const { return driver_.now(); }

    // Plays tour lines to their end; false when a step failed (the tour has said why).
    bool play(const std::string& lines);
    // Runs the app until `ready` holds, looking after every frame, every paint and every 5 ms;
    // false after timeoutMs.
    bool waitUntil(const std::function<bool()>& ready, int timeoutMs = 10000);
    // Runs the app for `ms`.
    void idle(int ms);
    // A finger on `at` for as long as a tour's tap rests; the engine time at which the lift
    // reached the app.
    double tapTimingRelease(engine::Point at);

    // Called after every engine frame and after every paint of the window (nullptr: none).
    void onFrame(std::function<void()> probe) { frameProbe_ = std::move(probe); }
    void onPaint(std::function<void()> probe) { paintProbe_ = std::move(probe); }

private:
    void touch(engine::TouchPhase phase, engine::Point at, double* deliveredAt);

    qtplatform::QtPlatform platform_;
    engine::Engine engine_;
    qtplatform::EngineDriver driver_;
    std::unique_ptr<qtplatform::PhoneWindow> window_;
    orvani::AppHandle app_;
    std::function<void()> frameProbe_, paintProbe_;
    std::function<void()> wake_;
};

}  // namespace bench

// The one door from Qt into the engine. Input and completions are queued and run in order on
// Qt's event loop, each followed by a frame; frames go on every 16 ms while anything moves,
// once at the next timer's due time, or not at all when the engine is idle.
//
// Nothing enters the engine while it is already running an event: should an event run a local
// event loop (a modal dialog), timers or queued events that come due there wait until the outer
// event has returned.
//
// With a frame log, each event, the engine's frame and the window's sync after it are timed
// into the log under their causes.
#pragma once

#include "engine/engine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace qtplatform {

class FrameLog;

class EngineDriver : public QObject {
public:
    explicit EngineDriver(engine::Engine& engine);

    engine::Engine& engine() const { return engine_; }
    // Milliseconds since the driver was made: the engine's clock.
    double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    // Runs `event` later inside engine.dispatch (with the unhandled-error sink), then a frame.
    // Input calls engine.touch() or key() from it, completions call their callbacks.
    void deliver(std::function<void()> event);
    void requestFrame();

    // True while an event or frame is running (for example inside a local event loop).
    bool busy() const { return depth_ > 0; }
    // Called after every frame: the window syncs its fields and repaints.
    void setAfterFrame(std::function<void()> afterFrame) { afterFrame_ = std::move(afterFrame); }
    // Where the events and frames are timed (none: not timed); the log outlives the driver.
    void setFrameLog(FrameLog* log) { log_ = log; }

private:
    void run();
    void schedule();
    // Runs `work`, timed into the frame log under `what` when there is one.
    void timed(std::string_view what, const std::function<void()>& work);
    // What the engine's frame at `now` moves: "timer", "transition", "tween" joined by "+".
    std::string movingAt(double now) const;

    engine::Engine& engine_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::deque<std::function<void()>> pending_;
    int depth_ = 0;
    std::function<void()> afterFrame_;
    FrameLog* log_ = nullptr;
};

}  // namespace qtplatform

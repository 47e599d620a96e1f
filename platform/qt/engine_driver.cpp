#include "engine_driver.h"

#include "frame_log.h"

#include <cmath>

namespace qtplatform {

namespace {
constexpr int kFrameMs = 16;
}

EngineDriver::EngineDriver(engine::Engine& engine) : engine_(engine) {
    clock_.start();
    timer_.setObjectName(QStringLiteral("engine-driver"));
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { run(); });
}

void EngineDriver::deliver(std::function<void()> event) {
    pending_.push_back(std::move(event));
    requestFrame();
}

void EngineDriver::requestFrame() {
    if (!timer_.isActive() || timer_.remainingTime() > 0) timer_.start(0);
}

void EngineDriver::run() {
    // Inside a local event loop of a running event: the outer run schedules again.
    if (depth_ > 0) return;
    ++depth_;
    // The clock first comes up to the moment of the events: after a quiet spell, a timer or a
    // tween that an event starts would otherwise count from the last frame, long ago.
    if (!pending_.empty()) {
        const double at = now();
        timed(log_ ? movingAt(at) : "", [&] { engine_.frame(at); });
    }
    while (!pending_.empty()) {
        auto event = std::move(pending_.front());
        pending_.pop_front();
        timed(log_ ? std::string_view(log_->causeOf(event.target_type())) : "", [&] { engine_.dispatch(event); });
    }
    const double at = now();
    timed(log_ ? movingAt(at) : "", [&] { engine_.frame(at); });
    --depth_;
    if (afterFrame_) timed("sync", afterFrame_);
    schedule();
}

void EngineDriver::timed(std::string_view what, const std::function<void()>& work) {
    if (!log_ || what.empty()) {
        work();
        return;
    }
    const double start = FrameLog::nowMs();
    work();
    log_->ran(what, FrameLog::nowMs() - start);
}

// A frame in which nothing moves takes a few microseconds and is left out of the log.
std::string EngineDriver::movingAt(double now) const {
    std::string moving;
    const auto add = [&moving](const char* word) { moving += (moving.empty() ? "" : "+") + std::string(word); };
    const auto due = engine_.timers().nextDue();
    if (due && *due <= now) add("timer");
    if (engine_.scenes().busy()) add("transition");
    if (!engine_.tweens().empty()) add("tween");
    return moving;
}

void EngineDriver::schedule() {
    if (!pending_.empty()) {
        timer_.start(0);
        return;
    }
    const auto due = engine_.nextFrameDue();
    if (!due) return;
    const double wait = *due - now();
    timer_.start(wait <= 0 ? kFrameMs : static_cast<int>(std::ceil(wait)));
}

}  // namespace qtplatform

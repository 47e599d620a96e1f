#include "engine_driver.h"

#include <cmath>

namespace qtplatform {

namespace {
constexpr int kFrameMs = 16;
}

EngineDriver::EngineDriver(engine::Engine& engine) : engine_(engine) {
    clock_.start();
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
    while (!pending_.empty()) {
        auto event = std::move(pending_.front());
        pending_.pop_front();
        engine_.dispatch(event);
    }
    engine_.frame(now());
    --depth_;
    if (afterFrame_) afterFrame_();
    schedule();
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

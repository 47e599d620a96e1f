// One-shot and repeating timers on the engine's clock. A timer may belong to a display object:
// when that object is removed the timer never fires again. Timers may be started and cancelled
// from inside a timer callback, including the running one.
#pragma once

#include "display.h"

#include <cstdint>
#include <functional>
#include <map>

namespace engine {

using TimerId = std::uint64_t;

class Timers {
public:
    // Fires once, `ms` after now. With an owner, nothing happens once the owner is removed.
    TimerId after(double ms, std::function<void()> fn);
    TimerId after(double ms, const std::shared_ptr<DisplayObject>& owner, std::function<void()> fn);
    // Fires every `ms`, `count` times (0: until cancelled).
    TimerId every(double ms, int count, const std::shared_ptr<DisplayObject>& owner, std::function<void()> fn);
    void cancel(TimerId id);

    // The engine's frame: fires every timer due at or before now, earliest first.
    void run(double nowMs);
    std::optional<double> nextDue() const;
    bool empty() const { return timers_.empty(); }
    // Runs each callback; the engine passes its unhandled-error sink.
    void setGuard(std::function<void(const std::function<void()>&)> guard) { guard_ = std::move(guard); }

private:
    struct Timer {
        double due;
        double interval;
        int remaining;  // 0: endless
        bool owned;
        Weak<DisplayObject> owner;
        std::function<void()> fn;
    };
    TimerId start(double ms, int count, const std::shared_ptr<DisplayObject>* owner, std::function<void()> fn);

    double now_ = 0;
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
    std::function<void(const std::function<void()>&)> guard_;
};

}  // namespace engine

#include "timers.h"

#include <algorithm>

namespace engine {

TimerId Timers::after(double ms, std::function<void()> fn) { return start(ms, 1, nullptr, std::move(fn)); }

TimerId Timers::after(double ms, const std::shared_ptr<DisplayObject>& owner, std::function<void()> fn) {
    return start(ms, 1, &owner, std::move(fn));
}

TimerId Timers::every(double ms, int count, const std::shared_ptr<DisplayObject>& owner, std::function<void()> fn) {
    // A repeating timer needs a positive interval, or it would fire without end in one frame.
    return start(std::max(1.0, ms), count, &owner, std::move(fn));
}

TimerId Timers::start(double ms, int count, const std::shared_ptr<DisplayObject>* owner, std::function<void()> fn) {
    const TimerId id = nextId_++;
    ms = std::max(0.0, ms);
    timers_.emplace(id, Timer{now_ + ms, ms, count, owner != nullptr,
                              owner ? Weak<DisplayObject>(*owner) : Weak<DisplayObject>(), std::move(fn)});
    return id;
}

void Timers::cancel(TimerId id) { timers_.erase(id); }

void Timers::run(double nowMs) {
    now_ = nowMs;
    // Timers started by a callback during this run wait for the next one, so a zero-delay timer
    // that starts itself again cannot hold the frame forever.
    const TimerId firstNew = nextId_;
    for (;;) {
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end() && it->first < firstNew; ++it) {
            if (it->second.due <= nowMs && (due == timers_.end() || it->second.due < due->second.due)) due = it;
        }
        if (due == timers_.end()) return;
        Timer& timer = due->second;
        if (timer.owned && timer.owner.expired()) {
            timers_.erase(due);
            continue;
        }
        auto fn = timer.fn;
        if (timer.remaining == 1) {
            timers_.erase(due);
        } else {
            if (timer.remaining > 1) --timer.remaining;
            timer.due += timer.interval;
        }
        // The callback may start or cancel timers, this one included.
        guard_ ? guard_(fn) : fn();
    }
}

std::optional<double> Timers::nextDue() const {
    std::optional<double> next;
    for (const auto& [id, timer] : timers_) {
        if (timer.owned && timer.owner.expired()) continue;
        if (!next || timer.due < *next) next = timer.due;
    }
    return next;
}

}  // namespace engine

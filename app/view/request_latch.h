// One request at a time from a control that sends: a second tap while the first request's reply
// or failure has not come yet does nothing. The control and the request's callback share the
// latch, so it is freed by whichever way the flow ends; each visit of a screen makes a fresh one,
// so a callback that arrives after the screen was left frees a latch nobody uses any more.
#pragma once

#include "engine/engine.h"

#include <memory>

namespace orvani {

class RequestLatch {
public:
    // True, and the latch is held, when no request of this control is on its way.
    bool take() const {
        if (held()) return false;
        state_->held = true;
        return true;
    }
    void release() const { *state_ = State{}; }
    // Frees the latch once a double tap's moment has passed. For a reply that leaves the
    // control where it was, with no alert over it (a success on a fast network): the second
    // tap of the agent's double tap would otherwise send again, or meet the screen that the
    // reply changed (fields emptied by the success, which it would call missing).
    void releaseAfterDoubleTap(const engine::Engine& clock) const {
        *state_ = State{.clock = &clock, .until = clock.now() + engine::kDoubleTapMs};
    }
    bool held() const { return state_->held || (state_->clock && state_->clock->now() < state_->until); }

private:
    struct State {
        bool held = false;
        // The engine outlives every screen and every request's callback.
        const engine::Engine* clock = nullptr;
        double until = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvani

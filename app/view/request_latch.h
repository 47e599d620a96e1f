// One request at a time from a control that sends: a second tap while the first request's reply
// or failure has not come yet does nothing. The control and the request's callback share the
// latch, so it is freed by whichever way the flow ends; each visit of a screen makes a fresh one,
// so a callback that arrives after the screen was left frees a latch nobody uses any more.
#pragma once

#include <memory>

namespace orvani {

class RequestLatch {
public:
    // True, and the latch is held, when no request of this control is on its way.
    bool take() const {
        if (*held_) return false;
        *held_ = true;
        return true;
    }
    void release() const { *held_ = false; }
    bool held() const { return *held_; }

private:
    std::shared_ptr<bool> held_ = std::make_shared<bool>(false);
};

}  // namespace orvani

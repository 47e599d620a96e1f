// A horizontal progress bar drawn from display objects: a light track and a fill that grows
// from its left end. The handle does nothing once the bar has been removed.
#pragma once

#include "../display.h"

#include <memory>

namespace engine {

struct ProgressBarOptions {
    double width = 200;
    double height = 6;
    Color track = Color::white(0.3);
    Color fill = Color::white();
};

class ProgressBar {
public:
    ProgressBar() = default;
    ProgressBar(Weak<Group> bar, Weak<Rect> fill, double width) : bar_(std::move(bar)), fill_(std::move(fill)), width_(width) {}

    // From 0 (empty) to 1 (full); values outside are clamped.
    void setProgress(double progress) const;
    double progress() const;
    std::shared_ptr<Group> group() const { return bar_.lock(); }

private:
    Weak<Group> bar_;
    Weak<Rect> fill_;
    double width_ = 0;
};

// The bar is centred on (x, y) in the parent and starts empty.
ProgressBar newProgressBar(Group& parent, double x, double y, ProgressBarOptions options);

}  // namespace engine

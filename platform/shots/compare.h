// A screenshot held against its golden: anti-aliasing may move a channel by a few levels on a
// few pixels, which the tolerance absorbs; anything more is a change the agent would see.
#pragma once

#include "picture.h"

#include <string>

namespace shots {

struct Tolerance {
    int channel = 3;       // a pixel differs when one of its channels is further apart than this
    double share = 0.002;  // the shot passes while fewer than this share of its pixels differ
};

struct Comparison {
    bool sameSize = false;
    long differing = 0;  // pixels beyond the channel tolerance
    long total = 0;
    int largest = 0;     // the largest difference of a channel
    Box changed;         // the box around the differing pixels
    bool passes = false;

    std::string describe() const;  // "1234 of 2073600 pixels (0.06 %) differ, by up to 87, in …"
};

Comparison compare(const Picture& golden, const Picture& now, const Tolerance& tolerance = {});

// The differences as the eye finds them: the current shot pale and grey, every pixel beyond the
// tolerance in red, and the box around them outlined. Of the current shot's size.
Picture diffPicture(const Picture& golden, const Picture& now, const Tolerance& tolerance = {});

// Pictures side by side from the left, on a dark grey ground, with a gap between them.
Picture sideBySide(const std::vector<const Picture*>& pictures);

}  // namespace shots

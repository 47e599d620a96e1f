// JPEG pictures made for the stand-in's tests and its attack benchmark: plain ones and
// progressive ones with as many scans as a decoder can be made to read.
#pragma once

#include <string>

namespace standin::testing {

enum class Progression {
    Baseline,
    // The encoder's own progressive script (about ten scans).
    Usual,
    // A scan per coefficient and component, each refined `refinements` times bit by bit:
    // (refinements + 1) × (1 + 3 × 63) scans, 2,090 with 10 refinements.
    EveryCoefficient,
};

struct JpegSpec {
    unsigned width = 16, height = 16;
    Progression progression = Progression::Baseline;
    int refinements = 0;
    // Scans kept of the script (the DC scans always are); 0 for all.
    int most_scans = 0;
    // One grey all over instead of busy content, which would give every scan work: far
    // smaller, as a crafted picture is.
    bool flat = false;
};

// A colour JPEG (YCbCr 4:2:0, quality 75).
std::string make_jpeg(const JpegSpec& picture);

}  // namespace standin::testing

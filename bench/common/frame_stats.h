// What the Qt benchmarks measure a frame with: the process's CPU time and the wall clock in
// milliseconds, the spread of many samples, and the display objects that exist.
#pragma once

#include "engine/display.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <vector>

namespace bench {

inline double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double wallMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Spread {
    double median = 0, p95 = 0, most = 0;
};

// Nearest-rank percentiles of the samples.
inline Spread spreadOf(std::vector<double> samples) {
    if (samples.empty()) return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(samples.size())));
        return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
    };
    return {at(0.5), at(0.95), samples.back()};
}

// The object and everything in it.
inline std::size_t countObjects(const engine::DisplayObject& object) {
    std::size_t count = 1;
    if (object.kind() == engine::Kind::Group)
        for (const auto& child : static_cast<const engine::Group&>(object).children()) count += countObjects(*child);
    return count;
}

}  // namespace bench

// Milliseconds of a POSIX clock (CLOCK_MONOTONIC, CLOCK_REALTIME, CLOCK_THREAD_CPUTIME_ID ...),
// for the measurements of the benchmarks and the frame log.
#pragma once

#include <ctime>

namespace qtplatform {

inline double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace qtplatform

#include "startup_probe.h"

#include "clocks.h"

#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qtplatform {

namespace {

std::optional<double> launchTimeMs() {
    const char* text = std::getenv("ORVANI_BENCH_T0");
    if (!text) return std::nullopt;
    long long nanoseconds = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, nanoseconds);
    if (error != std::errc() || last != end || nanoseconds <= 0) return std::nullopt;
    // Whole milliseconds and the rest apart: a double of the full nanosecond count loses them.
    return static_cast<double>(nanoseconds / 1'000'000) + static_cast<double>(nanoseconds % 1'000'000) / 1e6;
}

}  // namespace

StartupProbe::StartupProbe() {
    const double entered = clockMs(CLOCK_REALTIME);
    mainEntryMs_ = clockMs(CLOCK_MONOTONIC);
    if (const auto launched = launchTimeMs()) preMainMs_ = entered - *launched;
}

double StartupProbe::sinceMainMs() const { return clockMs(CLOCK_MONOTONIC) - mainEntryMs_; }

long StartupProbe::peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string StartupProbe::firstFrameLine() const {
    const double sinceMain = sinceMainMs();
    char preMain[32] = "na";
    if (preMainMs_) std::snprintf(preMain, sizeof preMain, "%.3f", *preMainMs_);
    char line[160];
    std::snprintf(line, sizeof line, "first-frame pre_main_ms=%s main_to_frame_ms=%.3f peak_rss_kb=%ld", preMain,
                  sinceMain, peakRssKb());
    return line;
}

}  // namespace qtplatform

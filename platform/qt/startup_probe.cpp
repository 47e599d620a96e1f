/*
 * Takes the time at main's entry and at each stage, and turns them into one line of text for the
 * benchmarks. The constructor sets the zero point that reached and firstFrameLine count from, so
 * it has to run before the stages do.
 */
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
    // The whole value must be a positive number: "12ms" stops the parser early and counts as no
    // launch time.
    if (error != std::errc() || last != end || nanoseconds <= 0) return std::nullopt;
    // Whole milliseconds and the rest apart: a double of the full nanosecond count loses them.
    return static_cast<double>(nanoseconds / 1'000'000) + static_cast<double>(nanoseconds % 1'000'000) / 1e6;
}

std::string milliseconds(std::optional<double> ms) {
    if (!ms) return "na";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *ms);
    return text;
}

}  // namespace

StartupProbe::StartupProbe() {
    // Wall time is comparable with the launcher's; later spans use the monotonic clock, which
    // setting the system time does not move.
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

void StartupProbe::reached(Stage stage) {
    auto& at = reached_[static_cast<int>(stage)];
    if (!at) at = sinceMainMs();
}

std::string StartupProbe::firstFrameLine() const {
    const double sinceMain = sinceMainMs();
    std::string line = "first-frame pre_main_ms=" + milliseconds(preMainMs_) + " main_to_frame_ms=" + milliseconds(sinceMain);
    // In the order of Stage, whose values index reached_.
    static constexpr const char* kNames[kStages] = {"app", "window", "launch", "paint", "show"};
    double stageStart = 0;
    for (int stage = 0; stage < kStages; ++stage) {
        std::optional<double> length;
        // A missed stage leaves its time to the next one. Reached at 10, 25, not at all and 60,
        // the first four read 10, 15, na and 35.
        if (const auto& at = reached_[stage]) {
            length = *at - stageStart;
            stageStart = *at;
        }
        line += std::string(" ") + kNames[stage] + "_ms=" + milliseconds(length);
    }
    return line + " peak_rss_kb=" + std::to_string(peakRssKb());
}

}  // namespace qtplatform

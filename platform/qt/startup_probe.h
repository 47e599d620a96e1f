// Start-up timing for the benchmarks (bench/startup, bench/tableview). Made first thing in
// main, it notes when main was entered and reads when the process was launched: the launcher
// puts its CLOCK_REALTIME in nanoseconds into ORVANI_BENCH_T0 right before exec, so the part
// before main (loading, relocation, static constructors) shows apart from the app's own.
//
// Nothing here changes what the app does; it only reads clocks and getrusage.
#pragma once

#include <optional>
#include <string>

namespace qtplatform {

class StartupProbe {
public:
    StartupProbe();

    // From the launcher's exec to main's entry; nothing when ORVANI_BENCH_T0 is not set.
    std::optional<double> preMainMs() const { return preMainMs_; }
    // From main's entry to now (the monotonic clock).
    double sinceMainMs() const;
    // The most resident memory the process has had so far (getrusage ru_maxrss).
    static long peakRssKb();

    // "first-frame pre_main_ms=… main_to_frame_ms=… peak_rss_kb=…", taken now; pre_main_ms
    // reads "na" without a launch time.
    std::string firstFrameLine() const;

private:
    double mainEntryMs_ = 0;  // CLOCK_MONOTONIC
    std::optional<double> preMainMs_;
};

}  // namespace qtplatform

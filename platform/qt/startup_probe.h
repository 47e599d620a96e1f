// Start-up timing for the benchmarks (bench/startup, bench/tableview). Made first thing in
// main, it notes when main was entered and reads when the process was launched: the launcher
// puts its CLOCK_REALTIME in nanoseconds into ORVANI_BENCH_T0 right before exec, so the part
// before main (loading, relocation, static constructors) shows apart from the app's own.
//
// The way from main to the first frame is cut into stages, each noted the first time it is
// reached: the application object, the window (its widgets made and shown), the launch (the
// app's first event and the engine's first frame after it), the display tree painted, and the
// whole window shown (the status bar over the tree included).
//
// Nothing here changes what the app does; it only reads clocks and getrusage.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qtplatform {

class StartupProbe {
public:
    enum class Stage { Application, Window, Launch, Paint, Shown };
    static constexpr int kStages = 5;

    StartupProbe();

    // From the launcher's exec to main's entry; nothing when ORVANI_BENCH_T0 is not set.
    std::optional<double> preMainMs() const { return preMainMs_; }
    // From main's entry to now (the monotonic clock).
    double sinceMainMs() const;
    // The most resident memory the process has had so far (getrusage ru_maxrss).
    static long peakRssKb();

    // Notes that `stage` is reached now; a stage reached again keeps its first time.
    void reached(Stage stage);
    // When `stage` was first reached, since main's entry.
    std::optional<double> reachedMs(Stage stage) const { return reached_[static_cast<int>(stage)]; }

    // "first-frame pre_main_ms=… main_to_frame_ms=… app_ms=… window_ms=… launch_ms=… paint_ms=…
    // show_ms=… peak_rss_kb=…", taken now. Each stage's figure is its own length, from the stage
    // before it (or main's entry) to its end; one not reached, and pre_main_ms without a launch
    // time, read "na".
    std::string firstFrameLine() const;

private:
    double mainEntryMs_ = 0;  // CLOCK_MONOTONIC
    std::optional<double> preMainMs_;
    std::array<std::optional<double>, kStages> reached_;
};

}  // namespace qtplatform

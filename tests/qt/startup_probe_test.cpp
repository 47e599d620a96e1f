// The start-up line of the benchmarks: each stage's own length, from the stage before it, and
// "na" for what was not reached or not given.
#include "platform/qt/startup_probe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

namespace {

using Stage = qtplatform::StartupProbe::Stage;

// Finds the number after a name in the printed line. The space in front of the name keeps it from
// matching the tail of a longer one. A field that says "na" has no digits to match, so it is
// reported as a failure and gives -1.
double field(const std::string& line, const std::string& name) {
    std::smatch found;
    if (!std::regex_search(line, found, std::regex(" " + name + "=([0-9.]+)"))) {
        ADD_FAILURE() << "no " << name << " in " << line;
        return -1;
    }
    return std::stod(found[1]);
}

TEST(StartupProbe, EachStageIsTimedFromTheOneBeforeItAndKeepsItsFirstTime) {
    // Cleared so that pre_main_ms is "na" whatever environment the tests were started from.
    unsetenv("ORVANI_BENCH_T0");
    qtplatform::StartupProbe probe;
    probe.reached(Stage::Application);
    probe.reached(Stage::Window);
    const double application = *probe.reachedMs(Stage::Application);
    probe.reached(Stage::Application);
    EXPECT_EQ(probe.reachedMs(Stage::Application), application) << "a stage reached again keeps its first time";

    const std::string line = probe.firstFrameLine();
    // rfind with position 0 can match only at the start, so this checks how the line begins.
    EXPECT_EQ(line.rfind("first-frame pre_main_ms=na ", 0), 0u) << line;
    for (const char* missing : {"launch_ms=na", "paint_ms=na", "show_ms=na"})
        EXPECT_NE(line.find(missing), std::string::npos) << missing << " in " << line;
    // The stage lengths add up to the time of the last stage. The sum has twice the tolerance
    // because it adds two printed, rounded values.
    EXPECT_NEAR(field(line, "app_ms"), application, 0.001);
    EXPECT_NEAR(field(line, "app_ms") + field(line, "window_ms"), *probe.reachedMs(Stage::Window), 0.002);
    EXPECT_GE(field(line, "main_to_frame_ms"), *probe.reachedMs(Stage::Window) - 0.001);
    EXPECT_GT(field(line, "peak_rss_kb"), 0);
}

TEST(StartupProbe, AStageSkippedLeavesTheNextOneTimedFromTheLastOneReached) {
    qtplatform::StartupProbe probe;
    probe.reached(Stage::Application);
    probe.reached(Stage::Paint);
    const std::string line = probe.firstFrameLine();
    EXPECT_NE(line.find("window_ms=na launch_ms=na"), std::string::npos) << line;
    // Window and launch were never reached, so the paint length spans the whole time since
    // Application.
    EXPECT_NEAR(field(line, "paint_ms"), *probe.reachedMs(Stage::Paint) - *probe.reachedMs(Stage::Application), 0.002);
}

}  // namespace

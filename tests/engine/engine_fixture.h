// An engine on the fake platform, its frames driven by the test.
#pragma once

#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

// "began", "moved", "ended" or "cancelled", for tests that list what a listener heard.
inline const char* phaseName(engine::TouchPhase phase) {
    static const char* names[] = {"began", "moved", "ended", "cancelled"};
    return names[static_cast<int>(phase)];
}

struct EngineFixture : ::testing::Test {
    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 480}};

    // The engine's own clock, driven frame by frame without the platform, so each test knows
    // exactly when a frame runs.
    double clock = 0;
    void advance(double ms) {
        clock += ms;
        engine.frame(clock);
    }
    void touch(engine::TouchPhase phase, double x, double y, int id = 0) {
        engine.touch({.phase = phase, .id = id, .x = x, .y = y, .xStart = x, .yStart = y});
    }
    void tapAt(double x, double y) {
        touch(engine::TouchPhase::Began, x, y);
        touch(engine::TouchPhase::Ended, x, y);
    }
};

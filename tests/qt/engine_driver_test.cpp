// The driver that feeds the engine its clock and its events on the Qt event loop.
#include "platform/qt/engine_driver.h"

#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs the Qt event loop until `done` or the time is up.
template <class Done>
void processUntil(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(EngineDriver, ATimerStartedByAnEventAfterAQuietSpellCountsFromTheEvent) {
    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 568}};
    qtplatform::EngineDriver driver{engine};
    driver.deliver([] {});
    processUntil([] { return false; }, 50);
    QThread::msleep(400);  // nothing is due: the engine sees no frame all this while

    QElapsedTimer sinceEvent;
    std::optional<qint64> firedAfter;
    driver.deliver([&] {
        sinceEvent.start();
        engine.timers().after(100, [&] { firedAfter = sinceEvent.elapsed(); });
    });
    processUntil([&] { return firedAfter.has_value(); }, 2000);

    ASSERT_TRUE(firedAfter.has_value());
    EXPECT_GE(*firedAfter, 95);
}

}  // namespace

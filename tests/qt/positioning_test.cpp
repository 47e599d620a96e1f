// Position reports from each source: a fixed position at once and again, the recorded NMEA
// log of the demo area replayed, nothing at all without a source, and nothing after a stop.
#include "platform/qt/positioning.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <vector>

namespace {

using qtplatform::Positioning;
using qtplatform::PositionSource;
using Kind = PositionSource::Kind;

constexpr int kIntervalMs = 40;

// Positioning whose events run on the next turn of the event loop, as the driver runs them.
struct PositioningUnderTest {
    explicit PositioningUnderTest(int intervalMs = kIntervalMs)
        : positioning([](std::function<void()> event) { QTimer::singleShot(0, [event] { event(); }); },
                      [this](std::string_view line) { log.emplace_back(line); }, intervalMs) {}

    void listen() {
        positioning.start([this](const engine::PositionReport& report) { reports.push_back(report); });
    }

    std::vector<engine::PositionReport> reports;
    std::vector<std::string> log;
    Positioning positioning;
};

TEST(Positioning, AFixedPositionIsReportedAtOnceAndThenAgain) {
    // With a minute between reports, the one within a second is the one at the start.
    PositioningUnderTest once(60000);
    once.positioning.setSource({Kind::Fixed, {13.7563, 100.5018}, {}});
    once.listen();
    EXPECT_TRUE(once.reports.empty()) << "a report comes as an event of its own, never inside start";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !once.reports.empty(); }, 1000));

    PositioningUnderTest p;
    p.positioning.setSource({Kind::Fixed, {13.7563, 100.5018}, {}});
    p.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.reports.size() >= 3; }, 2000));
    p.reports.push_back(once.reports.front());
    for (const auto& report : p.reports) {
        ASSERT_TRUE(report.hasFix());
        EXPECT_DOUBLE_EQ(*report.latitude, 13.7563);
        EXPECT_DOUBLE_EQ(*report.longitude, 100.5018);
    }
}

TEST(Positioning, TheRecordedLogOfTheDemoAreaIsReplayed) {
    PositioningUnderTest p;
    p.positioning.setSource({Kind::Nmea, {}, ORVANI_SOURCE_DIR "/tours/bangkok.nmea"});
    p.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.reports.size() >= 2; }, 5000)) << testing::PrintToString(p.log);
    for (const auto& report : p.reports) {
        ASSERT_TRUE(report.hasFix());
        EXPECT_NEAR(*report.latitude, 13.7563, 0.001);
        EXPECT_NEAR(*report.longitude, 100.5018, 0.001);
    }
    // A walk: the second fix is not where the first was.
    EXPECT_NE(*p.reports[0].latitude, *p.reports[1].latitude);

    // Every start replays the log from its beginning.
    p.positioning.stop();
    p.reports.clear();
    p.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.reports.empty(); }, 5000));
    EXPECT_NEAR(*p.reports[0].latitude, 13.7563, 0.00001);
}

TEST(Positioning, NoSourceAndAnUnreadableLogReportNothing) {
    for (const PositionSource& source :
         {PositionSource{Kind::None, {}, {}}, PositionSource{Kind::Nmea, {}, "/nonexistent/walk.nmea"}}) {
        PositioningUnderTest p;
        p.positioning.setSource(source);
        p.listen();
        QTest::qWait(4 * kIntervalMs);
        EXPECT_TRUE(p.reports.empty());
        if (source.kind == Kind::Nmea) {
            EXPECT_EQ(p.log, std::vector<std::string>{"position: cannot read the NMEA log /nonexistent/walk.nmea"});
        }
    }
}

TEST(Positioning, NothingArrivesAfterAStopOrForAReplacedListener) {
    PositioningUnderTest p;
    p.positioning.setSource({Kind::Fixed, {13.75, 100.5}, {}});

    // The first report is on its way when the app stops listening.
    p.listen();
    p.positioning.stop();
    QTest::qWait(4 * kIntervalMs);
    EXPECT_TRUE(p.reports.empty());

    // A new start replaces the listener: the old one hears nothing more.
    std::vector<engine::PositionReport> old;
    p.positioning.start([&old](const engine::PositionReport& report) { old.push_back(report); });
    p.listen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.reports.size() >= 2; }, 2000));
    EXPECT_TRUE(old.empty());

    // The tour turns positioning off: not even a report on its way arrives.
    p.positioning.setSource({Kind::None, {}, {}});
    const size_t heard = p.reports.size();
    QTest::qWait(4 * kIntervalMs);
    EXPECT_EQ(p.reports.size(), heard);

    // ... and on again at another place, reported at once to the app still listening.
    p.positioning.setSource({Kind::Fixed, {13.7, 100.4}, {}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.reports.size() > heard; }, 1000));
    EXPECT_DOUBLE_EQ(*p.reports.back().latitude, 13.7);
}

}  // namespace

// The frame log as orvani-agent writes it: one line per stretch of work on the event thread,
// its start, length and CPU time, and what ran in it under its cause. Runs its own application
// object (the one that tells the log where events begin and end), offscreen.
#include "platform/qt/engine_driver.h"
#include "platform/qt/frame_log.h"

#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

// Feeds events to an engine driver and to a logging application, then reads the written log back
// and checks which causes share a line and for how long they ran. The fixture opens a log in a
// temporary folder and hands it to both the driver and the application. A test then provokes
// events, lets the loop run, and calls frames(), which detaches and closes the log before parsing
// it. The parsed lines become Frame values, searched by the name of a cause. The application
// object lives in main and is shared by the tests through a global pointer.
struct Frame {
    double start = 0, wall = 0, cpu = 0;
    std::map<std::string, double> ran;
};

// Set in main before any test runs; the fixture uses it without a check.
qtplatform::LoggedApplication* application = nullptr;

// Blocks in a nested loop that really waits when idle, so the pauses between events end one frame
// and begin another.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Spins instead of sleeping, so the time counts as CPU time too, and reads the log's own clock, so
// the logged length can be compared with `ms` directly.
void busyFor(double ms) {
    const double until = qtplatform::FrameLog::nowMs() + ms;
    while (qtplatform::FrameLog::nowMs() < until) {
    }
}

// Made inside functions named as the platform's senders, so the log names them as it names those.
namespace senders {
// The log recognises this name and the next one: tap is written as "touch", answered as "reply".
struct Tour {
    static std::function<void()> tap() {
        return [] {};
    }
};
struct Network {
    static std::function<void()> answered() {
        return [] {};
    }
};
// A sender the log has no word of its own for, so its events appear as "Gadget::" and the
// function's name.
struct Gadget {
    static std::function<void()> poke() {
        return [] {};
    }
    static std::function<void()> work(double ms) {
        return [ms] { busyFor(ms); };
    }
    static std::function<void()> rest(int ms) {
        // The counterpart of work: the event thread is held up for as long, but hardly any CPU
        // time is used.
        return [ms] { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    }
};
}  // namespace senders

// The order of the members matters: the path is built from the folder, the engine from the
// platform and the driver from the engine. They are destroyed in reverse, so the driver goes
// before the engine and the log it refers to.
struct FrameLogTest : ::testing::Test {
    QTemporaryDir dir;
    std::string file = dir.filePath("frames.log").toStdString();
    std::unique_ptr<qtplatform::FrameLog> log;
    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 568}};
    qtplatform::EngineDriver driver{engine};

    void SetUp() override {
        std::string error;
        log = qtplatform::FrameLog::open(file, error);
        ASSERT_TRUE(log) << error;
        driver.setFrameLog(log.get());
        // The application outlives the test, so this pointer has to be taken back before the log
        // is destroyed; frames() does that.
        application->setFrameLog(log.get());
    }

    // The lines written so far, once the log is closed; every line is checked for its form.
    std::vector<Frame> frames() {
        // Both users let go of the log first, then the reset destroys it, and only then is the
        // file read.
        application->setFrameLog(nullptr);
        driver.setFrameLog(nullptr);
        log.reset();
        std::ifstream in(file);
        std::vector<Frame> found;
        std::string line;
        int comments = 0;
        while (std::getline(in, line)) {
            if (line.rfind("#", 0) == 0) {
                ++comments;
                continue;
            }
            std::istringstream words(line);
            Frame frame;
            EXPECT_TRUE(words >> frame.start >> frame.wall >> frame.cpu) << line;
            double parts = 0;
            // A line such as "12.0 21.5 20.1 Gadget::work=20.3 other=0.4" gives start 12.0, wall
            // 21.5 and cpu 20.1, then two causes whose sum, 20.7, must fit into the 21.5.
            for (std::string part; words >> part;) {
                const auto equals = part.find('=');
                EXPECT_NE(equals, std::string::npos) << line;
                const double ms = std::stod(part.substr(equals + 1));
                EXPECT_GE(ms, 0) << line;
                EXPECT_FALSE(frame.ran.count(part.substr(0, equals))) << "each cause once: " << line;
                frame.ran[part.substr(0, equals)] = ms;
                parts += ms;
            }
            EXPECT_FALSE(frame.ran.empty()) << line;
            // The causes ran one after another inside the frame, so together they can't exceed its
            // length; the 0.01 leaves room for rounding in the text.
            EXPECT_LE(parts, frame.wall + 0.01) << line;
            EXPECT_LE(frame.cpu, frame.wall + 0.5) << line;
            if (!found.empty()) {
                // Frames may touch but not overlap: after one that starts at 10 and lasts 20, the
                // next starts at 30 or later.
                EXPECT_GE(frame.start, found.back().start + found.back().wall) << line;
            }
            found.push_back(frame);
        }
        EXPECT_EQ(comments, 2) << "the header";
        return found;
    }
};

TEST_F(FrameLogTest, AFrameHoldsItsLengthItsCpuTimeAndWhatRanUnderItsCause) {
    driver.deliver(senders::Gadget::work(20));
    // Three times as long as the work, so the loop is idle again before the second event and the
    // two get frames of their own.
    runEventsFor(60);
    driver.deliver(senders::Gadget::rest(20));
    runEventsFor(60);

    const auto found = frames();
    const auto working = std::find_if(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("Gadget::work"); });
    const auto resting = std::find_if(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("Gadget::rest"); });
    ASSERT_NE(working, found.end()) << "an event from elsewhere is named by the function that made it";
    ASSERT_NE(resting, found.end());
    for (const auto& [frame, cause] : {std::pair{working, "Gadget::work"}, std::pair{resting, "Gadget::rest"}}) {
        EXPECT_GE(frame->wall, 20) << cause;
        EXPECT_GE(frame->ran.at(cause), 20) << cause;
        EXPECT_LT(frame->ran.at(cause), frame->wall + 0.01) << cause;
    }
    EXPECT_GT(working->cpu, 0) << "working takes CPU time";
    // The event slept for at least 20 ms, so less than half of that as CPU time tells sleeping
    // from spinning.
    EXPECT_LT(resting->cpu, 10) << "sleeping takes none";
    // The 60 ms begin shortly before the loop picks up the first event, so the two starts may lie
    // slightly less than 60 apart; hence the 1 ms of slack.
    EXPECT_GE(resting->start, working->start + 60 - 1) << "frames in the order of time";
}

TEST_F(FrameLogTest, EventsArrivingWhileTheLoopWorksShareItsFrameAndAWaitStartsANewOne) {
    // Both arrive before the loop runs: one stretch of work.
    driver.deliver(senders::Tour::tap());
    driver.deliver(senders::Network::answered());
    runEventsFor(30);
    // Delivered only after the loop has had 30 ms with nothing left to do, which closes the frame
    // of the first two.
    driver.deliver(senders::Gadget::poke());
    runEventsFor(30);

    const auto found = frames();
    auto with = [&](const std::string& cause) {
        return std::count_if(found.begin(), found.end(), [&](const Frame& f) { return f.ran.count(cause) > 0; });
    };
    EXPECT_EQ(with("touch"), 1) << "a tour's tap is a touch";
    EXPECT_EQ(with("reply"), 1);
    EXPECT_EQ(with("Gadget::poke"), 1) << "an unknown sender by its name";
    const auto shared = std::find_if(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("touch"); });
    ASSERT_NE(shared, found.end());
    EXPECT_TRUE(shared->ran.count("reply")) << "the tap and the reply ran in one frame";
    EXPECT_FALSE(shared->ran.count("Gadget::poke")) << "the loop waited in between";
}

TEST_F(FrameLogTest, TheEnginesFrameIsNamedByWhatMovesAndPaintingByItself) {
    engine.timers().after(10, [] { busyFor(2); });
    driver.setAfterFrame([] { busyFor(1); });
    // The timer was set on the engine directly, not inside a delivered event, so a frame is asked
    // for explicitly.
    driver.requestFrame();
    // A plain widget, unconnected to the driver: showing and updating it makes Qt send the paint
    // events looked for below.
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    runEventsFor(50);
    widget.update();
    runEventsFor(30);

    const auto found = frames();
    const auto timer = std::find_if(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("timer"); });
    ASSERT_NE(timer, found.end());
    EXPECT_GE(timer->ran.at("timer"), 2);
    ASSERT_TRUE(timer->ran.count("sync"));
    // The after-frame hook spins for 1 ms and is counted apart from the timer, though both stand
    // in the same frame.
    EXPECT_GE(timer->ran.at("sync"), 1) << "the window's sync after the frame";
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("paint"); }));
}

TEST_F(FrameLogTest, AnotherQtEventIsNamedByItsTypeAndReceiverWhenItTakesAMillisecondOrMore) {
    QObject results;
    results.setObjectName("results");
    // A queued call reaches its receiver as a MetaCall event, and the object name set above
    // supplies the part after the "@".
    QMetaObject::invokeMethod(&results, [] { busyFor(3); }, Qt::QueuedConnection);
    runEventsFor(30);
    // Same type and receiver, but far below a millisecond, so it must not add a second named
    // entry.
    QMetaObject::invokeMethod(&results, [] {}, Qt::QueuedConnection);
    runEventsFor(30);

    const auto found = frames();
    const auto named = std::find_if(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("other:MetaCall@results"); });
    ASSERT_NE(named, found.end());
    EXPECT_GE(named->ran.at("other:MetaCall@results"), 3);
    EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("other:MetaCall@results"); }),
              1) << "a short one is plain other";
}

// Qt hands a worker thread's events to the application object too, on that thread. Before they
// were left out, they raced the event thread's frames: lines began before others ended, and the
// first one of a run could show a length of minus the clock.
TEST_F(FrameLogTest, EventsOfAWorkerThreadAreNoFramesOfTheEventThread) {
    QThread worker;
    worker.start();
    QObject busy;
    busy.setObjectName("worker");
    busy.moveToThread(&worker);
    for (int i = 0; i < 20; ++i) {
        QMetaObject::invokeMethod(&busy, [] { busyFor(2); }, Qt::QueuedConnection);
        // Work on the event thread while the worker is busy with its own 2 ms, repeated 20 times
        // so that the two overlap.
        QTimer::singleShot(0, [] { busyFor(1); });
        runEventsFor(3);
    }
    // Returns once the worker has run this call, and with it the 20 queued earlier for the same
    // object, so none is still running when the log is closed.
    QMetaObject::invokeMethod(&busy, [] {}, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();

    const auto found = frames();
    EXPECT_FALSE(found.empty());
    // At 2 ms each, these calls are long enough to be named if they were logged.
    EXPECT_TRUE(std::none_of(found.begin(), found.end(), [](const Frame& f) { return f.ran.count("other:MetaCall@worker"); }));
}

TEST_F(FrameLogTest, AFrameThatAddsAFileToTheWatchedFolderWroteAScreenshot) {
    QTemporaryDir shots;
    log->watchScreenshots(shots.path().toStdString());
    const auto write = [](const QString& file) {
        // The file is written when the returned closure runs, inside an event, so that the new
        // file falls into that event's frame. Its content is no real picture: only its appearance
        // in the folder counts.
        return [file] { std::ofstream(file.toStdString()) << "png"; };
    };
    QTimer::singleShot(0, write(shots.filePath("01-splash.png")));
    runEventsFor(30);
    // This folder holds the log itself and isn't the watched one.
    QTimer::singleShot(0, write(dir.filePath("elsewhere.txt")));
    runEventsFor(30);
    QTimer::singleShot(0, write(shots.filePath("02-login.png")));
    runEventsFor(30);

    const auto found = frames();
    const auto count = [&](const char* cause) {
        return std::count_if(found.begin(), found.end(), [&](const Frame& f) { return f.ran.count(cause) > 0; });
    };
    EXPECT_EQ(count("screenshot"), 2);
    EXPECT_GE(count("other"), 1) << "a file elsewhere is no screenshot";
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which loads the platform plugin when it is
    // constructed. A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtplatform::LoggedApplication app(argc, argv);
    application = &app;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

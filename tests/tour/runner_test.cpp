// The shared tour driver against a host of the test's own: the fake platform's virtual clock
// runs the engine, the host's timers run on the same clock, and what the host is asked for
// (screenshots, files, alert buttons, typing) is recorded.
#include "platform/tour/runner.h"

#include "engine/engine.h"
#include "engine/widgets/scroll_view.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

class TestHost final : public tour::Host {
public:
    explicit TestHost(fake::FakePlatform& platform) : platform_(platform), engine_(platform, {320, 480}) {}

    engine::Engine& engine() override { return engine_; }
    void after(double ms, std::function<void()> work) override {
        timers_.emplace(platform_.now() + ms + 1e-9 * order_++, std::move(work));
    }
    void deliver(std::function<void()> event) override { engine_.dispatch(event); }
    std::vector<engine::AlertSpec> openAlerts() const override { return alerts; }
    void pressAlert(size_t button) override { pressed.push_back(alerts.back().buttons.at(button)); alerts.pop_back(); }
    bool hasInput(const engine::TextField&) const override { return true; }
    void focusField(const engine::TextField& field) override { focused.push_back(field.placeholder); }
    void typeInto(const engine::TextField& field, const std::string& text) override {
        typed.push_back(field.placeholder + "=" + text);
    }
    std::optional<std::string> findKey(const std::string&) override { return "no keyboard"; }
    void pressKey() override {}
    void pressBack() override { backs++; }
    bool hasNotificationHandler() const override { return false; }
    void notify(const std::string&, const std::optional<engine::Json>&) override {}
    void setPosition(std::optional<engine::GeoPoint>, std::function<void(std::string)> done) override { done({}); }
    void choosePhoto(std::optional<std::string>, std::function<void(std::string)> done) override { done({}); }
    void readFile(const std::string& file, std::function<void(std::optional<std::string>)> done) override {
        reads++;
        if (files.count(file) == 0) return done(std::nullopt);
        // A file may change between two reads: the next version once this one was read.
        std::vector<std::string>& versions = files[file];
        const std::string text = versions.front();
        if (versions.size() > 1) versions.erase(versions.begin());
        after(5, [done, text] { done(text); });
    }
    void holdUploadsWith(tour::UploadHold hold) override { uploads = hold; }
    void shot(const std::string& name, const tour::TourLine& line, std::function<void(std::string)> done) override {
        if (onShot) onShot();
        shots.push_back(name + "@" + std::to_string(line.number));
        done({});
    }
    void finish(bool ok, const std::string& message) override { ending = {ok, message}; }
    void say(const std::string& line) override { said.push_back(line); }

    // Plays the tour to its end on the virtual clock; gives up after `limitMs` of it.
    void play(tour::Runner& runner, double limitMs = 600000) {
        runner.start();
        while (!ending && !timers_.empty() && platform_.now() < limitMs) {
            auto first = timers_.begin();
            const double due = first->first;
            auto work = std::move(first->second);
            timers_.erase(first);
            if (due > platform_.now()) platform_.advance(due - platform_.now());
            work();
        }
    }

    std::vector<engine::AlertSpec> alerts;
    std::optional<tour::UploadHold> uploads;
    std::function<void()> onShot;
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string> pressed, focused, typed, shots, said;
    int backs = 0;
    int reads = 0;
    std::optional<std::pair<bool, std::string>> ending;

private:
    fake::FakePlatform& platform_;
    engine::Engine engine_;
    std::multimap<double, std::function<void()>> timers_;
    int order_ = 0;
};

struct RunnerTest : ::testing::Test {
    fake::FakePlatform platform;
    TestHost host{platform};

    void play(const std::string& script) {
        tour::Runner runner(tour::parseTour(script), host, false);
        host.play(runner);
    }
};

TEST_F(RunnerTest, ATapLandsOnTheTextsCentreAndTheTourGoesOnOnceTheAppAnswered) {
    auto button = engine::newText(host.engine().stage(), "ไป", 100, 200, {});
    std::vector<engine::Point> touched;
    button->addTouchListener([&, weak = engine::weak(button)](const engine::TouchEvent& e) {
        touched.push_back({e.x, e.y});
        if (e.phase == engine::TouchPhase::Ended)
            if (auto b = weak.lock()) b->setText("ไปแล้ว");
        return true;
    });
    play("tap \"ไป\"\nexpect text \"ไปแล้ว\"\nshot after\n");
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    ASSERT_EQ(touched.size(), 2u);
    EXPECT_DOUBLE_EQ(touched[0].x, 100);
    EXPECT_DOUBLE_EQ(touched[0].y, 200);
    EXPECT_EQ(host.shots, std::vector<std::string>{"after@3"});
}

TEST_F(RunnerTest, TheFirstStepThatCannotBeMetFailsWithItsLineAndWhy) {
    host.alerts.push_back({"คำเตือน", "ข้อความ", {"ตกลง", "ยกเลิก"}});
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"expect text \"ไม่มี\"\n", "line 1: expect text \"ไม่มี\": \"ไม่มี\" is not shown"},
        {"alert \"ลบ\"\n", "line 1: alert \"ลบ\": the newest alert has no button \"ลบ\" (it has \"ตกลง\", \"ยกเลิก\")"},
        {"tapat 10 10\n", "line 1: tapat 10 10: an alert is open"},
        {"wait 10\nfly away\n", "line 2: fly away: unknown command fly"},
    };
    for (const auto& c : cases) {
        host.ending.reset();
        host.said.clear();
        play(c.script);
        ASSERT_TRUE(host.ending) << c.script;
        EXPECT_FALSE(host.ending->first) << c.script;
        EXPECT_EQ(host.ending->second, c.message);
    }
    // A line that cannot run stops the tour before its first step.
    EXPECT_EQ(host.said, std::vector<std::string>{"line 2: fly away: unknown command fly"});
}

TEST_F(RunnerTest, TheAlertsButtonIsPressedByItsLabel) {
    host.alerts.push_back({"ออก", "ออกจากแอป?", {"ยกเลิก", "ตกลง"}});
    play("expect alert \"ออกจาก\"\nalert \"ตกลง\"\n");
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    EXPECT_EQ(host.pressed, std::vector<std::string>{"ตกลง"});
}

TEST_F(RunnerTest, TheOtpIsReadAgainUntilItsMessageIsThereAndIsNeverSaid) {
    auto field = engine::newTextField(host.engine().stage(), 100, 100, 200, 30);
    field->placeholder = "รหัส OTP";
    host.files["sms.log"] = {"nothing yet\n", "รหัส OTP ของคุณคือ 482913\n"};
    play("typeotp \"รหัส OTP\" sms.log\n");
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    EXPECT_EQ(host.typed, std::vector<std::string>{"รหัส OTP=482913"});
    EXPECT_GE(host.reads, 2);
    for (const std::string& line : host.said) EXPECT_EQ(line.find("482913"), std::string::npos) << line;
}

// A list of rows "แถว 1" … "แถว 60", 40 points apart, in a view as tall as the screen.
struct ScrollingRunnerTest : RunnerTest {
    engine::ScrollView view = engine::newScrollView(host.engine(), host.engine().stage(), {.height = 480});

    ScrollingRunnerTest() {
        for (int i = 1; i <= 60; ++i)
            engine::newText(*view.content(), "แถว " + std::to_string(i), 160, 40.0 * i - 20, {});
    }
};

TEST_F(ScrollingRunnerTest, ADragUntilATextRepeatsTheHeldDragUntilTheTextIsShownWholeAndStopsThere) {
    // 150 points a drag: row 20 (its centre at 780) is wholly in the window after the third.
    play("drag 160 400 160 250 600 until \"แถว 20\"\nshot there\n");
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    EXPECT_NEAR(view.contentOffset(), 450, 1);
    // A text shown whole already takes no drag.
    host.ending.reset();
    play("drag 160 400 160 250 600 until \"แถว 18\"\n");
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    EXPECT_NEAR(view.contentOffset(), 450, 1);
    // A text that no drag brings into view fails, naming it and the number of drags.
    host.ending.reset();
    play("drag 160 250 160 400 until \"แถว 99\"\n");
    ASSERT_TRUE(host.ending);
    EXPECT_FALSE(host.ending->first);
    EXPECT_EQ(host.ending->second,
              "line 1: drag 160 250 160 400 until \"แถว 99\": \"แถว 99\" is not shown whole after 30 drags");
    EXPECT_NEAR(view.contentOffset(), 0, 1);
}

TEST_F(ScrollingRunnerTest, ATapAtATextsOffsetLandsThatFarFromItsCentre) {
    std::vector<engine::Point> touched;
    auto below = engine::newRect(*view.content(), 160, 60, 320, 20);
    below->fill = engine::Color::white();
    below->addTouchListener([&](const engine::TouchEvent& e) {
        touched.push_back({e.x, e.y});
        return true;
    });
    play("tapat \"แถว 1\" 10 40\n");
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    ASSERT_FALSE(touched.empty());
    EXPECT_DOUBLE_EQ(touched[0].x, 170);
    EXPECT_DOUBLE_EQ(touched[0].y, 60);
}

TEST_F(RunnerTest, ABadDragOrUploadLineIsRefusedBeforeTheTourStarts) {
    const char* lines[] = {"drag 1 2 3 4 hold until \"x\"\n", "drag 1 2 3 until \"x\"\n", "upload hold 40\n",
                           "upload hold 140%\n", "upload wait\n", "tapat \"x\" 1\n"};
    for (const char* line : lines) {
        host.ending.reset();
        play(line);
        ASSERT_TRUE(host.ending) << line;
        EXPECT_FALSE(host.ending->first) << line;
        EXPECT_NE(host.ending->second.find("usage: "), std::string::npos) << host.ending->second;
    }
}

// An upload that the "platform" (the test) runs: 150 more of its 1000 bytes gone out each 50 ms.
TEST_F(RunnerTest, AHeldUploadIsShotAtItsHeldByteCountAndGoesOnWhenReleased) {
    std::vector<std::string> heard;
    std::vector<std::string> atShot;
    host.onShot = [&] { atShot = heard; };
    tour::Runner runner(tour::parseTour("upload hold 40%\nwait 10\nupload held\nshot held\nupload release\n"
                                        "wait 1000\n"),
                        host, false);
    host.after(20, [&] {
        std::function<void(const engine::HttpProgress&)> progress = [&](const engine::HttpProgress& p) {
            heard.push_back(std::to_string(p.sent));
        };
        std::function<void(const engine::HttpResponse&)> done = [&](const engine::HttpResponse&) {
            heard.push_back("done");
        };
        ASSERT_TRUE(host.uploads);
        host.uploads->wrap(progress, done);
        for (int i = 1; i <= 7; ++i)
            host.after(50.0 * i, [progress, i] { progress({std::min(1000, 150 * i), 1000}); });
        host.after(600, [done] { done({.completed = true, .status = 200}); });
    });
    host.play(runner);
    ASSERT_TRUE(host.ending);
    EXPECT_TRUE(host.ending->first) << host.ending->second;
    EXPECT_EQ(atShot, (std::vector<std::string>{"150", "300", "400"}));
    EXPECT_EQ(heard, (std::vector<std::string>{"150", "300", "400", "450", "600", "750", "900", "1000", "done"}));
}

}  // namespace

// What the app hears of an upload held at a share of its body: reports before the held byte
// count as they come, that count itself once the upload has gone past it, and the rest, the
// reply included, in order once the hold is released.
#include "platform/tour/upload_hold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Heard {
    std::vector<std::string> lines;
    std::function<void(const engine::HttpProgress&)> progress = [this](const engine::HttpProgress& p) {
        lines.push_back(std::to_string(p.sent) + "/" + std::to_string(p.total));
    };
    std::function<void(const engine::HttpResponse&)> done = [this](const engine::HttpResponse& r) {
        lines.push_back(r.completed ? "done" : "failed");
    };
};

TEST(UploadHold, TheAppHearsOfTheHeldByteCountAndTheRestOnlyAfterTheRelease) {
    const struct {
        const char* what;
        double share;
        std::vector<std::int64_t> sent;  // of 1000 bytes; the reply after them
        std::vector<std::string> beforeRelease, afterRelease;
    } cases[] = {
        {"a slow upload", 0.4, {100, 300, 700, 1000}, {"100/1000", "300/1000", "400/1000"}, {"700/1000", "1000/1000", "done"}},
        {"a report at the held count", 0.4, {400, 800}, {"400/1000"}, {"800/1000", "done"}},
        {"all at once", 0.4, {1000}, {"400/1000"}, {"1000/1000", "done"}},
        {"a share in between bytes", 0.4567, {1000}, {"457/1000"}, {"1000/1000", "done"}},
        {"held at the start", 0, {0, 500}, {"0/1000"}, {"500/1000", "done"}},
        {"held at the end", 1, {500, 1000}, {"500/1000", "1000/1000"}, {"done"}},
    };
    for (const auto& c : cases) {
        tour::UploadHold hold;
        hold.hold(c.share);
        Heard heard;
        auto progress = heard.progress;
        auto done = heard.done;
        hold.wrap(progress, done);
        EXPECT_FALSE(hold.held()) << c.what;
        for (const std::int64_t sent : c.sent) progress({sent, 1000});
        done({.completed = true, .status = 200});
        EXPECT_TRUE(hold.held()) << c.what;
        EXPECT_EQ(heard.lines, c.beforeRelease) << c.what;
        heard.lines.clear();
        hold.release();
        EXPECT_FALSE(hold.held()) << c.what;
        EXPECT_EQ(heard.lines, c.afterRelease) << c.what;
    }
}

TEST(UploadHold, OnlyUploadsStartedWhileAHoldIsSetAreHeldAndAReleasedOneGoesOnFreely) {
    tour::UploadHold hold;
    Heard before;
    auto progress = before.progress;
    auto done = before.done;
    hold.wrap(progress, done);  // no hold yet: left as they are
    hold.hold(0.5);
    progress({900, 1000});
    EXPECT_EQ(before.lines, std::vector<std::string>{"900/1000"});
    EXPECT_FALSE(hold.held());

    Heard held;
    auto heldProgress = held.progress;
    auto heldDone = held.done;
    hold.wrap(heldProgress, heldDone);
    heldProgress({600, 1000});
    EXPECT_TRUE(hold.held());
    hold.release();
    heldProgress({800, 1000});
    heldDone({.completed = false});
    EXPECT_EQ(held.lines, (std::vector<std::string>{"500/1000", "600/1000", "800/1000", "failed"}));

    // After the release new uploads are no longer held.
    Heard later;
    auto laterProgress = later.progress;
    auto laterDone = later.done;
    hold.wrap(laterProgress, laterDone);
    laterProgress({700, 1000});
    EXPECT_EQ(later.lines, std::vector<std::string>{"700/1000"});
    EXPECT_FALSE(hold.held());
}

}  // namespace

/*
 * Uploads a picture through the launched app on a fake platform and checks both directions: the
 * request that goes out, then the callback, alert and overlay that follow the answer. Each test
 * scripts the platform's answer, starts the upload and then moves the clock, and the outcome is
 * checked after that. The fixture puts the picture into the caches folder before each test and
 * records what the callback hears. Tests that loop over cases launch a separate app per case, so
 * one case's alerts cannot count towards the next.
 */
#include "app/app.h"
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using fake::ScriptedReply;
using testkit::AppHarness;

namespace {

// The name ends in .png while the bytes put under it come from a .jpg; neither this name nor its
// ending reaches the request, which expects "myfile.jpg" and image/jpeg.
constexpr const char* kLocalName = "idcard-77-20261223101500.png";

struct Upload : ::testing::Test {
    AppHarness h;
    int calls = 0;
    orvani::Reply got;
    std::string bytes;

    void SetUp() override {
        h.launch();
        std::ifstream in(fake::checkoutFolder() / "assets/avatar-sample.jpg", std::ios::binary);
        // The empty braces make the end-of-stream iterator, so the whole picture is read. Binary
        // mode on both streams keeps the bytes exact for the later comparison.
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before a test sends it.
        std::ofstream(h.platform().pathFor(kLocalName, engine::Folder::Caches), std::ios::binary) << bytes;
    }
    void send() {
        h.app().api->uploadpict({.imageType = "03", .shopid = "77", .filename = kLocalName},
                                [this](const orvani::Reply& reply) {
                                    ++calls;
                                    got = reply;
                                });
    }
    // Looks for the text and for any child of the overlay, so expecting false demands that nothing
    // at all is left there, not just that the wording is gone.
    bool overlayShown() { return h.shows("Uploading") || !h.engine().overlay().children().empty(); }
};

engine::Json stored(const char* name) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", {{{"imagename", name}}}}};
}

}  // namespace

TEST_F(Upload, SendsTheFileAsMyfileJpgWithItsKindAndShopInHeaders) {
    h.platform().reply("uploadpict", ScriptedReply::json(stored("p1.jpg")));
    send();
    // Read before the clock moves: the request must already be out when uploadpict returns.
    auto request = h.platform().lastRequestTo("uploadpict");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "https://" + h.app().myapp.apiOrvani + "/apis/v1.0.3/uploadpict");
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->header("Authorization"), h.app().myapp.api_key);
    EXPECT_EQ(request->header("Module"), "03");
    EXPECT_EQ(request->header("Shopid"), "77");
    EXPECT_EQ(request->timeoutMs, 300000);
    ASSERT_TRUE(request->upload);
    EXPECT_EQ(request->upload->fieldName, "fileUpload");
    EXPECT_EQ(request->upload->fileName, "myfile.jpg");
    EXPECT_EQ(request->upload->contentType, "image/jpeg");
    EXPECT_EQ(request->upload->bytes, bytes) << "sent unchanged";
    EXPECT_FALSE(request->json) << "no JSON body, so no memid or token";
    h.advance(10);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    // On success the caller gets the server's answer whole, not just the image name.
    EXPECT_EQ(got->toJson(), stored("p1.jpg"));
    EXPECT_TRUE(h.platform().alerts().empty());
    EXPECT_FALSE(overlayShown());
}

TEST_F(Upload, TheOverlayFollowsTheBytesSentWhenTheirTotalIsKnown) {
    ScriptedReply reply = ScriptedReply::json(stored("p1.jpg"), 400);
    // Pairs of bytes sent and total. 379 of 1000 is 37.9%, and the overlay must say 37%: the share
    // is cut down, not rounded to 38.
    reply.progress = {{379, 1000}, {800, 1000}};
    h.platform().reply("uploadpict", reply);
    send();
    EXPECT_TRUE(h.shows("Uploading"));
    h.advance(150);
    EXPECT_TRUE(h.shows("Uploading 37%"));
    // 150 + 400 = 550 ms, past the 400 ms the reply takes.
    h.advance(400);
    EXPECT_FALSE(overlayShown()) << "removed once the upload ended";
    EXPECT_EQ(calls, 1);
}

TEST_F(Upload, WithoutAKnownTotalTheOverlayStaysAsItWas) {
    ScriptedReply reply = ScriptedReply::json(stored("p1.jpg"), 400);
    // A total of 0 or -1 gives no percentage, and dividing by it would fail or turn negative, so
    // both count as unknown.
    reply.progress = {{500, 0}, {900, -1}};
    h.platform().reply("uploadpict", reply);
    send();
    h.advance(300);
    EXPECT_TRUE(h.shows("Uploading"));
    h.advance(200);
    EXPECT_FALSE(overlayShown());
}

TEST_F(Upload, EveryFailureShowsOneAlertAndCallsBackOnce) {
    // A title of "error" and the button are dictionary keys, while another title is literal. A
    // null message stands for the server's own returnMessage. With failTable the caller gets a
    // fail table, with nothing an empty reply, and with neither the server's answer.
    struct Case { const char* name; ScriptedReply reply; const char* title; const char* message; const char* button;
                  bool failTable; bool nothing; };
    const engine::Json refusal = {{"returnCode", "1503"}, {"returnMessage", "ไฟล์มีขนาดใหญ่เกินไป"}};
    for (const auto& c : std::vector<Case>{
             {"no body", ScriptedReply::noBody(), "error", "process_incomplete", "submit", true, false},
             {"transport", ScriptedReply::failure(), "error", "process_incomplete", "submit", true, false},
             {"no JSON", ScriptedReply::text("<html>"), "error", "process_incomplete", "ok", false, true},
             {"refused", ScriptedReply::json(refusal), "แจ้งเตือน", nullptr, "submit", false, false}}) {
        AppHarness fresh;
        fresh.launch();
        std::ofstream(fresh.platform().pathFor(kLocalName, engine::Folder::Caches)) << "x";
        fresh.platform().reply("uploadpict", c.reply);
        int count = 0;
        orvani::Reply reply;
        fresh.app().api->uploadpict({.imageType = "01", .shopid = "5", .filename = kLocalName},
                                    [&](const orvani::Reply& r) { ++count, reply = r; });
        fresh.advance(10);
        auto& app = fresh.app();
        EXPECT_EQ(count, 1) << c.name;
        ASSERT_EQ(fresh.platform().alerts().size(), 1u) << c.name;
        // Safe to dereference because the ASSERT above has established that there is an alert.
        const auto alert = *fresh.platform().lastAlert();
        EXPECT_EQ(alert.title, c.title == std::string("error") ? app.dict("error") : c.title) << c.name;
        EXPECT_EQ(alert.message, c.message ? app.dict(c.message) : "ไฟล์มีขนาดใหญ่เกินไป") << c.name;
        EXPECT_EQ(alert.buttons, std::vector<std::string>{app.dict(c.button)}) << c.name;
        EXPECT_EQ(orvani::json::isFailTable(reply), c.failTable) << c.name;
        EXPECT_EQ(!reply.has_value(), c.nothing) << c.name;
        if (!c.failTable && !c.nothing) {
            EXPECT_EQ(orvani::json::returnCode(reply), "1503") << "the refusal reaches the caller";
        }
        EXPECT_TRUE(fresh.engine().overlay().children().empty()) << c.name;
    }
}

TEST_F(Upload, AReplyDeeperThan64LevelsCountsAsNoJson) {
    struct Case { int depth; bool decoded; };
    for (const Case c : {Case{64, true}, Case{65, false}, Case{50'000, false}}) {
        AppHarness fresh;
        fresh.launch();
        std::ofstream(fresh.platform().pathFor(kLocalName, engine::Folder::Caches)) << "x";
        // The object is the first level and the arrays add depth - 1 more: 63 brackets make 64
        // levels, which still decode, and 64 brackets make 65, which do not.
        const std::string body = R"({"returnCode":"0000","returnInfo":)" + std::string(c.depth - 1, '[') +
                                 std::string(c.depth - 1, ']') + "}";
        fresh.platform().reply("uploadpict", ScriptedReply::text(body));
        int count = 0;
        orvani::Reply reply;
        fresh.app().api->uploadpict({.imageType = "02", .shopid = "5", .filename = kLocalName},
                                    [&](const orvani::Reply& r) { ++count, reply = r; });
        fresh.advance(10);

        EXPECT_EQ(count, 1) << c.depth;
        EXPECT_EQ(reply.has_value(), c.decoded) << c.depth;
        if (c.decoded) {
            EXPECT_TRUE(fresh.platform().alerts().empty()) << c.depth;
            continue;
        }
        ASSERT_EQ(fresh.platform().alerts().size(), 1u) << c.depth;
        // Too deep a reply gives the same message as one that is not JSON, and the caller again
        // gets an empty reply.
        EXPECT_EQ(fresh.platform().lastAlert()->message, fresh.app().dict("process_incomplete")) << c.depth;
    }
}

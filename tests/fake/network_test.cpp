/*
 * Scripts replies for requests and downloads that no real server answers, then checks what the
 * callbacks get, in which order and at what time on the platform's own clock. Each test first
 * queues or fixes its replies by a part of the URL, next sends, and then moves time with settle()
 * or advance(); the callbacks' results are read only after that. The fixture's `last` and
 * `arrivals` carry results from the callbacks to the checks. What was sent is checked separately,
 * from the platform's record of requests and downloads.
 */
#include "platform_fixture.h"

#include <fstream>

using fake::ScriptedReply;
using FakeNetwork = PlatformFixture;

namespace {

// Contains "memberlogin", "login" and "in", so scripts of different lengths can all match this one
// URL.
constexpr const char* kLogin = "https://host/apis/v1.0.3/memberlogin";

}  // namespace

// Queued replies are used up in the order they were added, one per request. The third request
// finds the queue empty and no standing reply, so it fails with an error that names the URL. A
// standing reply is not used up: it serves both the fourth and the fifth request.
TEST_F(FakeNetwork, AQueuedReplyServesOneRequestThenTheStandingReplyOrNothing) {
    platform.reply("memberlogin", ScriptedReply::json({{"n", 1}}));
    platform.reply("memberlogin", ScriptedReply::json({{"n", 2}}));
    std::vector<std::string> bodies;
    auto send = [&] {
        // The order matters: `last` is overwritten by the completion, so reading it before
        // settle() could give the previous request's reply.
        post(kLogin);
        platform.settle();
        bodies.push_back(last.completed ? last.body : "failed: " + last.error);
    };
    send();
    send();
    send();
    platform.replyAlways("memberlogin", ScriptedReply::json({{"n", 0}}));
    send();
    send();
    EXPECT_EQ(bodies, (std::vector<std::string>{R"({"n":1})", R"({"n":2})",
                                                std::string("failed: no scripted reply for ") + kLogin,
                                                R"({"n":0})", R"({"n":0})"}));
    EXPECT_EQ(platform.requests().size(), 5u) << "the unscripted request is recorded too";
}

// The scripts are added out of length order, so neither first added nor last added could explain
// the result. Each queued script serves once and then drops out, which leaves the next longest:
// the whole URL, "memberlogin", "login", and at last the standing "in".
TEST_F(FakeNetwork, TheLongestMatchingScriptServesARequest) {
    platform.reply("login", ScriptedReply::text("short"));
    platform.reply(kLogin, ScriptedReply::text("whole"));
    platform.reply("memberlogin", ScriptedReply::text("operation"));
    platform.replyAlways("in", ScriptedReply::text("standing"));
    std::vector<std::string> bodies;
    for (int i = 0; i < 4; ++i) {
        post(kLogin);
        platform.settle();
        bodies.push_back(last.body);
    }
    EXPECT_EQ(bodies, (std::vector<std::string>{"whole", "operation", "short", "standing"}));
}

TEST_F(FakeNetwork, EachKindOfScriptedReplyArrivesAsTheResponseItStandsFor) {
    struct Case { ScriptedReply reply; engine::HttpResponse expected; };
    ScriptedReply serverError = ScriptedReply::text("oops");
    // An error status is still a completed request: the case below expects completed with status
    // 500 and the body kept. Only failure() gives completed as false, with status 0 and an error
    // text, "connection refused" unless another is given.
    serverError.status = 500;
    for (const auto& c : {Case{ScriptedReply::json({{"a", 1}}), {true, "", 200, true, R"({"a":1})"}},
                          Case{ScriptedReply::text("<html>"), {true, "", 200, true, "<html>"}},
                          Case{ScriptedReply::noBody(), {true, "", 200, false, ""}},
                          Case{serverError, {true, "", 500, true, "oops"}},
                          Case{ScriptedReply::failure(), {false, "connection refused", 0, false, ""}},
                          Case{ScriptedReply::failure("timed out"), {false, "timed out", 0, false, ""}}}) {
        // One queued reply per round, used up by the post that follows, so no case leaves a reply
        // behind for the next.
        platform.reply("op", c.reply);
        post("https://host/op");
        platform.settle();
        EXPECT_EQ(last.completed, c.expected.completed) << c.expected.body << c.expected.error;
        EXPECT_EQ(last.error, c.expected.error);
        EXPECT_EQ(last.status, c.expected.status);
        EXPECT_EQ(last.hasBody, c.expected.hasBody);
        EXPECT_EQ(last.body, c.expected.body);
    }
}

// The progress steps divide the delay evenly, with the completion as the last step: two steps in
// 90 make three parts of 30, so they arrive at 30 and 60 and the completion at 90.
TEST_F(FakeNetwork, ProgressArrivesInOrderSpreadOverTheDelayBeforeTheCompletion) {
    ScriptedReply reply = ScriptedReply::json({{"ok", true}}, 90);
    reply.progress = {{40, 100}, {100, 100}};
    platform.reply("upload", reply);
    std::vector<std::int64_t> sent;
    platform.request(to("https://host/upload"),
                     [&](const engine::HttpProgress& p) {
                         sent.push_back(p.sent);
                         note("progress");
                     },
                     [&](const engine::HttpResponse&) { note("done"); });
    // Stops between the two steps: at 45 only the one due at 30 may have arrived.
    platform.advance(45);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{"progress", 30}}));
    platform.advance(45);
    EXPECT_EQ(arrivals, (std::vector<Arrival>{{"progress", 30}, {"progress", 60}, {"done", 90}}));
    EXPECT_EQ(sent, (std::vector<std::int64_t>{40, 100}));
}

// The record must hold the file's bytes as they were at the time of the request. The file is
// overwritten before settle() runs, so a record that read it later would show "JPEG-2".
TEST_F(FakeNetwork, TheRecordKeepsWhatWasSentWithTheUploadAsItWasWhenSent) {
    const auto picture = platform.pathFor("shop.jpg", engine::Folder::Caches);
    std::ofstream(picture, std::ios::binary) << "JPEG-1";
    engine::HttpRequest sent = to("https://host/upload");
    sent.headers = {{"Content-Type", "multipart/form-data"}};
    sent.timeoutMs = 30000;
    sent.upload = engine::UploadFile{"picture", "shop.jpg", "image/jpeg", picture};
    platform.request(sent, {}, [](const engine::HttpResponse&) {});
    std::ofstream(picture, std::ios::binary | std::ios::trunc) << "JPEG-2";
    engine::HttpRequest login = to(kLogin, R"({"username":"0812345678"})");
    login.headers = {{"X-Key", "k"}};
    platform.request(login, {}, [](const engine::HttpResponse&) {});
    // A body that does not parse is still recorded as text; only its parsed `json` stays empty.
    platform.request(to(kLogin, "not json"), {}, [](const engine::HttpResponse&) {});
    platform.settle();

    ASSERT_EQ(platform.requests().size(), 3u);
    const auto& upload = platform.requests()[0];
    EXPECT_EQ(upload.header("content-type"), "multipart/form-data");
    EXPECT_EQ(upload.timeoutMs, 30000);
    ASSERT_TRUE(upload.upload);
    EXPECT_EQ(upload.upload->fieldName, "picture");
    EXPECT_EQ(upload.upload->fileName, "shop.jpg");
    EXPECT_EQ(upload.upload->contentType, "image/jpeg");
    EXPECT_EQ(upload.upload->bytes, "JPEG-1");

    EXPECT_EQ(platform.requestsTo("memberlogin").size(), 2u);
    const auto first = platform.requestsTo("memberlogin").front();
    // Header names are matched without regard to case, and a header that was not sent gives an
    // empty result.
    EXPECT_EQ(first.header("x-KEY"), "k");
    EXPECT_FALSE(first.header("Content-Type"));
    ASSERT_TRUE(first.json);
    EXPECT_EQ(first.json->at("username"), "0812345678");
    const auto lastLogin = platform.lastRequestTo("memberlogin");
    ASSERT_TRUE(lastLogin);
    EXPECT_EQ(lastLogin->body, "not json");
    EXPECT_FALSE(lastLogin->json);
    EXPECT_FALSE(platform.lastRequestTo("getmemberinfo"));
}

// Four downloads start at time 0: one served after 50, one failing after 20, and two with no
// script for their exact URL. The ftp address shares its host and path with the served one, yet it
// fails too.
TEST_F(FakeNetwork, ADownloadWritesItsFileWhenItCompletesAndAnyOtherDownloadFails) {
    platform.serveDownload("https://host/pic/a.jpg", "bytes of a", 50);
    platform.failDownload("https://host/pic/gone.jpg", 20);
    struct Event { engine::DownloadEvent::Phase phase; bool isError; std::string fileName; double at; };
    std::vector<Event> events;
    for (const auto& [url, file] : std::vector<std::pair<std::string, std::string>>{
             {"https://host/pic/a.jpg", "a.jpg"}, {"https://host/pic/gone.jpg", "gone.jpg"},
             {"https://host/pic/unscripted.jpg", "u.jpg"}, {"ftp://host/pic/a.jpg", "f.jpg"}}) {
        platform.download(url, file, [&](const engine::DownloadEvent& e) {
            events.push_back({e.phase, e.isError, e.fileName, platform.now()});
        });
    }
    const auto a = platform.pathFor("a.jpg", engine::Folder::Caches);
    // One step short of the delay the file must not exist yet; the next step completes the
    // download and writes it.
    platform.advance(49);
    EXPECT_FALSE(std::filesystem::exists(a));
    platform.advance(1);

    using Phase = engine::DownloadEvent::Phase;
    // Stops the test on a wrong count, because the checks below index into `events`.
    ASSERT_EQ(events.size(), 5u);
    auto expect = [&](size_t i, Phase phase, bool isError, const char* fileName, double at) {
        EXPECT_EQ(events[i].phase, phase) << i;
        EXPECT_EQ(events[i].isError, isError) << i;
        EXPECT_EQ(events[i].fileName, fileName) << i;
        EXPECT_EQ(events[i].at, at) << i;
    };
    // Events stand in order of time, not of request: both unscripted downloads end at 0, ahead of
    // gone.jpg at 20, though one was asked for after it. Only the served download reports Began; a
    // failing one goes straight to Ended with isError set.
    expect(0, Phase::Began, false, "a.jpg", 0);
    expect(1, Phase::Ended, true, "u.jpg", 0);
    expect(2, Phase::Ended, true, "f.jpg", 0);
    expect(3, Phase::Ended, true, "gone.jpg", 20);
    expect(4, Phase::Ended, false, "a.jpg", 50);
    std::ifstream in(a, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bytes of a");
    EXPECT_FALSE(std::filesystem::exists(platform.pathFor("gone.jpg", engine::Folder::Caches)));
    // Failed downloads are recorded as well as the served one.
    EXPECT_EQ(platform.downloads().size(), 4u);
}

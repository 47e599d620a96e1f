// Requests and downloads against small servers on 127.0.0.1: what completes and what does not,
// what reaches a server whose certificate is not trusted, how often a request reaches a server
// that drops it, time-outs, uploads, and downloads into a folder.
#include "platform/qt/network.h"

#include "test_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <thread>
#include <vector>

namespace {

using qtplatform::Network;

// The upper limit for events that are expected to come. A wait ends as soon as its condition
// holds, so only a failing test takes this long.
constexpr int kPatienceMs = 10000;
// The PIN is no run of digits alone, which a random port in a logged address could hold.
const std::string kSecretBody = R"({"username":"0812345678","password":"pin-4321"})";

// A Network whose events run on the next turn of the event loop, as the driver runs them;
// everything it logs is kept.
struct NetworkUnderTest {
    explicit NetworkUnderTest(const QString& extraCaFile = {}, int defaultTimeoutMs = Network::kDefaultTimeoutMs)
        : network([](std::function<void()> event) { QTimer::singleShot(0, [event] { event(); }); },
                  [this](std::string_view line) { log.emplace_back(line); }, extraCaFile, defaultTimeoutMs) {}

    // Sends the request with the test's credentials and runs the event loop until an answer comes.
    // The request is a copy, so the caller's own stays as it was. On a time-out the result is
    // empty, which is why callers assert its size before reading the first response.
    std::vector<engine::HttpResponse> post(const QUrl& url, engine::HttpRequest request = {}) {
        std::vector<engine::HttpResponse> responses;
        request.url = url.toString().toStdString();
        // An upload takes its content from the file, and a body the test set itself is kept.
        if (request.body.empty() && !request.upload) request.body = kSecretBody;
        request.headers.push_back({"Authorization", "service-key-0123"});
        network.request(request, {}, [&](const engine::HttpResponse& r) { responses.push_back(r); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !responses.empty(); }, kPatienceMs));
        QTest::qWait(50);  // a second `done` would show up here
        return responses;
    }

    // Declared before `network`, whose logging callback writes to it, so that it is built first
    // and destroyed last.
    std::vector<std::string> log;
    Network network;
};

// `dir` exists before the constructor's body runs, so path() can be used there. The file is closed
// when the constructor ends, and it is deleted together with this object, which therefore has to
// stay in scope while a Network uses the path.
struct CaFile {
    explicit CaFile(const QByteArray& pem) {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pem);
    }
    QString path() const { return dir.filePath("ca.pem"); }
    QTemporaryDir dir;
};

TEST(Network, TransportFailuresDoNotComplete) {
    const TestCertificates certificates = TestCertificates::make();
    TestServer untrusted({}, certificates);
    TestServer silent({200, "late", TestServer::Behaviour::Ignore});
    QTcpServer closed;
    // With no port given, the system picks a free one. Closing the server after noting its number
    // leaves an address where nothing listens, so the connection is refused.
    closed.listen(QHostAddress::LocalHost);
    const QUrl refused(QString("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();

    struct Case {
        const char* what;
        QUrl url;
        std::optional<int> timeoutMs;
    };
    for (const Case& c : {Case{"untrusted certificate", untrusted.url("/apis/memberlogin"), {}},
                          Case{"connection refused", refused, {}}, Case{"time-out", silent.url(), 300}}) {
        NetworkUnderTest net;
        engine::HttpRequest request;
        request.timeoutMs = c.timeoutMs;
        const auto responses = net.post(c.url, request);
        // One response, not two: a failure is reported once, with an error text and status 0,
        // whichever way the transport failed.
        ASSERT_EQ(responses.size(), 1u) << c.what;
        EXPECT_FALSE(responses[0].completed) << c.what;
        EXPECT_FALSE(responses[0].error.empty()) << c.what;
        EXPECT_EQ(responses[0].status, 0) << c.what;
    }
    // The client reached the untrusted server, and not one byte of the request got through.
    EXPECT_GE(untrusted.connections(), 1);
    EXPECT_TRUE(untrusted.received().isEmpty()) << untrusted.received().toStdString();
}

// A redirect is the reply: the request, with the agent's PIN in its body, goes to no other address.
TEST(Network, ARedirectIsAnsweredAsItCameAndNotFollowed) {
    TestServer elsewhere({200, "elsewhere"});
    TestServer moved({302, "moved", TestServer::Behaviour::Answer, 0,
                      "Location: " + elsewhere.url("/apis/memberlogin").toEncoded() + "\r\n"});
    NetworkUnderTest net;
    const auto responses = net.post(moved.url("/apis/memberlogin"));
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_TRUE(responses[0].completed) << responses[0].error;
    EXPECT_EQ(responses[0].status, 302);
    EXPECT_EQ(responses[0].body, "moved");
    EXPECT_EQ(moved.requests(), 1);
    EXPECT_EQ(elsewhere.connections(), 0);
}

TEST(Network, ARequestReachesTheServerOnceWhenTheConnectionClosesBeforeTheReply) {
    const TestCertificates certificates = TestCertificates::make();
    // The TLS cases need this: without a trusted certificate the request would stop at the
    // handshake and never reach the server. The plain cases are not affected by it.
    const CaFile ca(certificates.caPem);
    QTemporaryDir dir;
    {
        QFile file(dir.filePath("shop.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20000, 'J'));
    }
    const engine::UploadFile picture{"fileUpload", "myfile.jpg", "image/jpeg", dir.filePath("shop.jpg").toStdString()};
    struct Case {
        const char* what;
        bool tls;
        bool upload;
        int closeAfterMs;
    };
    for (const Case& c : {Case{"post, closed at once", false, false, 0}, Case{"post over TLS, closed at once", true, false, 0},
                          Case{"post, closed after 300 ms", false, false, 300},
                          Case{"upload, closed at once", false, true, 0},
                          Case{"upload over TLS, closed after 300 ms", true, true, 300}}) {
        // The server takes the request and then closes without a reply, either at once or after
        // the given delay. The client cannot know whether the request was acted on, so sending a
        // login or an upload again could carry it out twice.
        TestServer server({200, "", TestServer::Behaviour::Close, c.closeAfterMs},
                          c.tls ? std::optional(certificates) : std::nullopt);
        NetworkUnderTest net(ca.path());
        engine::HttpRequest request;
        if (c.upload) request.upload = picture;
        const auto responses = net.post(server.url("/apis/v1.0.3/memberlogin"), request);
        // 300 ms gives 1200 ms of extra waiting. For the cases that close at once this adds
        // nothing, and the 50 ms at the end of post() are what a resend would have to show up in.
        QTest::qWait(c.closeAfterMs * 4);  // a resend would reach the server in this time

        EXPECT_EQ(server.requests(), 1) << c.what;
        // Requests and connections are counted separately, so a second connection that carried no
        // request would be noticed too.
        EXPECT_EQ(server.connections(), 1) << c.what;
        ASSERT_EQ(responses.size(), 1u) << c.what;
        EXPECT_FALSE(responses[0].completed) << c.what;
        EXPECT_FALSE(responses[0].error.empty()) << c.what;
    }
}

TEST(Network, ASilentServerTimesOutAsATransportFailure) {
    struct Case {
        const char* what;
        std::optional<int> timeoutMs;
        int defaultTimeoutMs;
    };
    // In the first case the request's 300 ms have to win over the default; in the second the
    // request sets none and the 300 ms come from the Network.
    for (const Case& c : {Case{"the request's own time-out", 300, Network::kDefaultTimeoutMs},
                          Case{"the default time-out", std::nullopt, 300}}) {
        TestServer silent({200, "late", TestServer::Behaviour::Ignore});
        NetworkUnderTest net({}, c.defaultTimeoutMs);
        engine::HttpRequest request;
        request.timeoutMs = c.timeoutMs;
        QElapsedTimer clock;
        clock.start();
        const auto responses = net.post(silent.url("/apis/v1.0.3/memberlogin"), request);

        ASSERT_EQ(responses.size(), 1u) << c.what;
        EXPECT_FALSE(responses[0].completed) << c.what;
        EXPECT_FALSE(responses[0].error.empty()) << c.what;
        // The clock also covers the 50 ms that post() waits at the end. The lower limit shows that
        // the request did not fail early, and the upper one lies well below kPatienceMs, so the
        // failure did not come from the test running out of patience.
        EXPECT_GE(clock.elapsed(), 300) << c.what;
        EXPECT_LT(clock.elapsed(), 5000) << c.what;
        EXPECT_EQ(silent.requests(), 1) << c.what;
    }
}

TEST(Network, TheExtraCaFileMakesTheServerTrustedAndStatusesComplete) {
    const TestCertificates certificates = TestCertificates::make();
    const CaFile ca(certificates.caPem);
    struct Case {
        int status;
        QByteArray body;
    };
    // A reply counts as completed whatever its status, so 404 and 500 arrive with their status and
    // not as transport failures. The 404 has an empty body, which has to come through as hasBody
    // being false.
    for (const Case& c : {Case{200, R"({"returnCode":"0000"})"}, Case{404, ""}, Case{500, "down"}}) {
        TestServer server({c.status, c.body}, certificates);
        NetworkUnderTest net(ca.path());
        const auto responses = net.post(server.url("/apis/v1.0.3/memberlogin"));
        ASSERT_EQ(responses.size(), 1u) << c.status;
        EXPECT_TRUE(responses[0].completed) << c.status << " " << responses[0].error;
        EXPECT_EQ(responses[0].status, c.status);
        EXPECT_EQ(responses[0].hasBody, !c.body.isEmpty()) << c.status;
        EXPECT_EQ(responses[0].body, c.body.toStdString());
        EXPECT_TRUE(server.received().contains(QByteArray::fromStdString(kSecretBody)));
        EXPECT_TRUE(server.received().startsWith("POST /apis/v1.0.3/memberlogin "));

        // The log names the request, never its body or headers.
        ASSERT_FALSE(net.log.empty());
        // Both the password in the body and the key in the Authorization header are looked for, in
        // every line.
        for (const std::string& line : net.log) {
            EXPECT_EQ(line.find("pin-4321"), std::string::npos) << line;
            EXPECT_EQ(line.find("service-key"), std::string::npos) << line;
        }
    }
}

// A certificate from the trusted CA for another host is no proof of this one: the request fails
// in the handshake and its body never reaches that server.
TEST(Network, ATrustedCertificateForAnotherHostIsRefused) {
    for (const char* names : {"DNS:elsewhere.invalid", "DNS:localhost.elsewhere.invalid,IP:127.0.0.2"}) {
        const TestCertificates certificates = TestCertificates::make(names);
        const CaFile ca(certificates.caPem);
        TestServer server({200, R"({"returnCode":"0000"})"}, certificates);
        NetworkUnderTest net(ca.path());
        const auto responses = net.post(server.url("/apis/v1.0.3/memberlogin"));
        ASSERT_EQ(responses.size(), 1u) << names;
        EXPECT_FALSE(responses[0].completed) << names;
        EXPECT_FALSE(server.received().contains("pin-4321")) << names;
    }
}

TEST(Network, AMissingExtraCaFileTrustsNothingMore) {
    const TestCertificates certificates = TestCertificates::make();
    TestServer server({200, "ok"}, certificates);
    // The server would answer 200 if its certificate were accepted, so a response that is not
    // completed shows that an unreadable file does not switch the check off.
    NetworkUnderTest net("/nonexistent/ca.pem");
    const auto responses = net.post(server.url());
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_FALSE(responses[0].completed);
}

// The reader stands in for the app's decoding: it runs once, off the event thread, and what it
// made arrives with the reply instead of the body, which is freed where it was read; an empty
// body is not read.
TEST(Network, TheRequestsReaderRunsOffTheEventThreadAndItsResultComesWithTheReply) {
    // Deriving from engine::ReadBody is what lets this travel in the response's `read`. It notes
    // the size and the thread, since the body itself is no longer there when the reply arrives.
    struct Length final : engine::ReadBody {
        std::size_t bytes = 0;
        std::thread::id thread;
    };
    int reads = 0;
    engine::HttpRequest request;
    request.readBody = [&reads](const std::string& body) {
        ++reads;
        auto length = std::make_shared<Length>();
        length->bytes = body.size();
        length->thread = std::this_thread::get_id();
        return length;
    };

    const std::string body = R"({"returnCode":"0000"})";
    TestServer server({200, QByteArray::fromStdString(body)});
    NetworkUnderTest net;
    const auto responses = net.post(server.url("/apis/memberlogin"), request);
    ASSERT_EQ(responses.size(), 1u);
    // The cast gives null both when nothing was read and when the result is of another type, so
    // the assertion below covers both.
    const auto* length = dynamic_cast<const Length*>(responses[0].read.get());
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->bytes, body.size());
    // hasBody stays true although the text has been freed, so code that handles the reply can
    // still tell it from an empty one.
    EXPECT_TRUE(responses[0].hasBody);
    EXPECT_TRUE(responses[0].body.empty());
    // The test's own thread runs the event loop and receives the reply, so the reader must have
    // run on a different one.
    EXPECT_NE(length->thread, std::this_thread::get_id());
    EXPECT_EQ(reads, 1);

    TestServer empty({204, ""});
    const auto none = net.post(empty.url("/apis/memberlogin"), request);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].read, nullptr);
    // Still the one read from the first reply: the same counter is used for both requests.
    EXPECT_EQ(reads, 1);
}

// A long body is told to its request as it grows, on the transfer's thread, before its reader
// reads it whole.
TEST(Network, TheRequestIsToldWhenItGoesOutAndHowLongTheBodyIsSoFarBeforeItIsRead) {
    std::vector<std::size_t> sizes;
    std::vector<std::thread::id> threads;
    std::size_t toldBeforeTheRead = 0;
    int sent = 0;
    std::size_t piecesBeforeSent = 0;
    engine::HttpRequest request;
    request.sent = [&] {
        ++sent;
        piecesBeforeSent = sizes.size();
        threads.push_back(std::this_thread::get_id());
    };
    request.bodyGrowing = [&](std::size_t bytes) {
        sizes.push_back(bytes);
        threads.push_back(std::this_thread::get_id());
    };
    request.readBody = [&](const std::string&) -> std::shared_ptr<const engine::ReadBody> {
        toldBeforeTheRead = sizes.size();
        return nullptr;
    };
    const QByteArray body(300 * 1024, 'x');
    TestServer server({200, body});
    NetworkUnderTest net;
    ASSERT_EQ(net.post(server.url("/apis/myshoplist"), request).size(), 1u);

    ASSERT_GE(sizes.size(), 2u);
    EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
    EXPECT_EQ(sizes.back(), static_cast<std::size_t>(body.size()));
    EXPECT_EQ(toldBeforeTheRead, sizes.size());
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(piecesBeforeSent, 0u);
    for (const std::thread::id thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
}

// A request that cannot be sent as it is (a header that would split into two, an upload file
// that cannot be read) is answered once, as a transport failure, and nothing reaches the server.
TEST(Network, ARequestRefusedBeforeSendingIsAnsweredOnceAsAFailure) {
    QTemporaryDir dir;
    TestServer server({200, R"({"returnCode":"0000"})"});
    struct Case {
        const char* what;
        std::vector<engine::HttpHeader> headers;
        std::optional<std::string> upload;
    };
    for (const Case& c : {Case{"a line break in a header's value", {{"Module", "01\r\nX-Injected: 1"}}, {}},
                          Case{"a line break in a header's name", {{"Mod\nule", "01"}}, {}},
                          Case{"an upload file that is missing", {}, dir.filePath("gone.jpg").toStdString()},
                          Case{"an upload file that is a folder", {}, dir.path().toStdString()}}) {
        NetworkUnderTest net;
        engine::HttpRequest request;
        request.headers = c.headers;
        if (c.upload) request.upload = engine::UploadFile{"fileUpload", "myfile.jpg", "image/jpeg", *c.upload};
        bool sent = false;
        request.sent = [&] { sent = true; };
        const auto responses = net.post(server.url("/apis/v1.0.3/uploadpict"), request);
        EXPECT_FALSE(sent) << c.what;
        ASSERT_EQ(responses.size(), 1u) << c.what;
        EXPECT_FALSE(responses[0].completed) << c.what;
        EXPECT_FALSE(responses[0].error.empty()) << c.what;
    }
    EXPECT_FALSE(server.received().contains("X-Injected")) << server.received().toStdString();
}

TEST(Network, UploadSendsOneFilePartWithProgress) {
    QTemporaryDir dir;
    const QByteArray picture(20000, 'J');
    {
        QFile file(dir.filePath("shop.jpg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(picture);
    }
    TestServer server({200, R"({"returnCode":"0000"})"});
    // Built directly, because NetworkUnderTest::post() passes on no progress callback.
    Network network([](std::function<void()> event) { QTimer::singleShot(0, [event] { event(); }); },
                    [](std::string_view) {}, {});
    engine::HttpRequest request;
    request.url = server.url("/apis/v1.0.3/uploadpict").toString().toStdString();
    // The JSON content type is set on purpose: an upload has to replace it with the multipart type
    // and its boundary, or the server could not split the body into parts. The check on
    // "application/json" below depends on this line.
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "key"}};
    request.upload = engine::UploadFile{"file", "shop.jpg", "image/jpeg", dir.filePath("shop.jpg").toStdString()};
    std::vector<engine::HttpProgress> progress;
    std::optional<engine::HttpResponse> done;
    network.request(request, [&](const engine::HttpProgress& p) { progress.push_back(p); },
                    [&](const engine::HttpResponse& r) { done = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, kPatienceMs));

    EXPECT_TRUE(done->completed);
    const QByteArray& sent = server.received();
    EXPECT_TRUE(sent.contains("Content-Type: multipart/form-data; boundary=")) << sent.left(400).toStdString();
    EXPECT_FALSE(sent.contains("application/json"));
    EXPECT_TRUE(sent.contains("Content-Disposition: form-data; name=\"file\"; filename=\"shop.jpg\""));
    EXPECT_TRUE(sent.contains("Content-Type: image/jpeg"));
    EXPECT_TRUE(sent.contains(picture));
    ASSERT_FALSE(progress.empty());
    // The total counts the multipart headers and boundaries as well, so it has to exceed the 20000
    // bytes of the picture.
    EXPECT_GT(progress.back().total, picture.size());
    // The last report has to reach the total, or a progress bar would stop short of its end.
    EXPECT_EQ(progress.back().sent, progress.back().total);
}

TEST(Network, DownloadsEndOnceAndLeaveOnlyCompleteFiles) {
    const QByteArray picture(50000, 'P');
    TestServer found({200, picture});
    TestServer missing({404, "not here"});
    struct Case {
        const char* what;
        std::string url;
        bool isError;
    };
    // The third address has no scheme or host, so no server is involved. It still has to end
    // through the listener, like the other failures.
    for (const Case& c : {Case{"found", found.url("/pict/shop.png").toString().toStdString(), false},
                          Case{"missing", missing.url("/pict/shop.png").toString().toStdString(), true},
                          Case{"no web address", "shop-icon.png", true}}) {
        QTemporaryDir caches;
        std::vector<engine::DownloadEvent> events;
        // True until download() has returned. The listener checks it, so an event delivered from
        // inside the call fails the test, even for the address that can be refused straight away.
        bool insideCall = true;
        Network network(
            [&](std::function<void()> event) {
                QTimer::singleShot(0, [event] { event(); });
            },
            [](std::string_view) {}, {});
        network.download(c.url, caches.filePath("avatar.png").toStdString(), [&](const engine::DownloadEvent& e) {
            EXPECT_FALSE(insideCall) << c.what << ": an event came from inside download()";
            events.push_back(e);
        });
        insideCall = false;
        using Phase = engine::DownloadEvent::Phase;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty() && events.back().phase == Phase::Ended; },
                                    kPatienceMs))
            << c.what;
        // Time for a second Ended event to arrive, which the count below would then show.
        QTest::qWait(50);

        const auto ended = std::count_if(events.begin(), events.end(), [](auto& e) { return e.phase == Phase::Ended; });
        EXPECT_EQ(ended, 1) << c.what;
        EXPECT_EQ(events.back().phase, Phase::Ended) << c.what;
        EXPECT_EQ(events.back().isError, c.isError) << c.what;
        EXPECT_EQ(events.back().fileName, "avatar.png");
        // Hidden files are listed too, so a partial file left under a dotted name would be found.
        // After an error the folder has to be empty, which also means that the text of the 404
        // page was not kept as the picture.
        const QStringList files = QDir(caches.path()).entryList(QDir::Files | QDir::Hidden);
        if (c.isError) {
            EXPECT_TRUE(files.isEmpty()) << c.what << ": " << files.join(", ").toStdString();
        } else {
            EXPECT_EQ(files, QStringList{"avatar.png"});
            QFile file(caches.filePath("avatar.png"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The whole content is compared, so a file that was cut short under the right name
            // would fail as well.
            EXPECT_EQ(file.readAll(), picture);
        }
    }
}

}  // namespace

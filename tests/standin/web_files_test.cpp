// The web app served from a folder on the service's own address: each file with the type the
// browser needs, revalidated through its ETag, and nothing outside the folder, however the
// path is written.

#include "standin_harness.h"

#include "web_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace standin::testing {
namespace {

void write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A site folder with a secret beside it (and a link to it inside), next to the data folder.
class WebFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    std::filesystem::path site = make_site(dir.path());
    RunningStandin standin{dir.path() / "data", RunningStandin::Seed::Demo, {}, site};

    static std::filesystem::path make_site(const std::filesystem::path& root) {
        const auto site = root / "site";
        write(site / "index.html", "<!doctype html><title>app</title>");
        write(site / "orvani.js", "globalThis.started = true;");
        write(site / "orvani.wasm", std::string("\0asm\1\0\0\0", 8));
        write(site / "manifest.webmanifest", "{\"name\":\"app\"}");
        write(site / "sw.js", "self.addEventListener('fetch', () => {});");
        write(site / "fonts" / "thai.ttf", "font bytes");
        write(site / "icons" / "icon-192.png", tiny_png());
        write(site / "icons" / "index.html", "icons");
        write(site / ".hidden", "hidden");
        write(site / "notes.unknownkind", "bytes");
        write(root / "secret.txt", "the secret");
        std::filesystem::create_directories(site / "empty");
        std::filesystem::create_symlink(root / "secret.txt", site / "out.txt");
        std::filesystem::create_symlink(root, site / "up");
        std::filesystem::create_symlink(site / "orvani.js", site / "alias.js");
        return site;
    }

    // The raw reply to GET `target`, sent as it is.
    std::string get_raw(const std::string& target) {
        RawConnection connection(standin);
        EXPECT_TRUE(connection.ok());
        connection.send(request_head("GET " + target + " HTTP/1.1", {"Host: localhost", "Connection: close"}));
        return connection.read_reply(std::chrono::seconds(10));
    }
};

TEST_F(WebFilesTest, EachFileComesWithTheTypeTheBrowserNeeds) {
    auto client = standin.client();
    struct Case {
        const char* path;
        const char* type;
        std::string body;
    };
    for (const Case& c : std::vector<Case>{
             {"/", "text/html; charset=utf-8", "<!doctype html><title>app</title>"},
             {"/index.html", "text/html; charset=utf-8", "<!doctype html><title>app</title>"},
             {"/?tour=/tour/demo.tour", "text/html; charset=utf-8", "<!doctype html><title>app</title>"},
             {"/orvani.js", "text/javascript; charset=utf-8", "globalThis.started = true;"},
             {"/orvani.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
             {"/manifest.webmanifest", "application/manifest+json; charset=utf-8", "{\"name\":\"app\"}"},
             {"/sw.js", "text/javascript; charset=utf-8", "self.addEventListener('fetch', () => {});"},
             {"/fonts/thai.ttf", "font/ttf", "font bytes"},
             {"/icons/icon-192.png", "image/png", tiny_png()},
             {"/icons/", "text/html; charset=utf-8", "icons"},
             {"/notes.unknownkind", "application/octet-stream", "bytes"},
             {"/alias.js", "text/javascript; charset=utf-8", "globalThis.started = true;"},
         }) {
        auto result = client->Get(c.path);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, 200) << c.path;
        EXPECT_EQ(result->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(result->body, c.body) << c.path;
        EXPECT_EQ(result->get_header_value("Cache-Control"), "no-cache") << c.path;
        EXPECT_EQ(result->get_header_value("X-Content-Type-Options"), "nosniff") << c.path;
    }
}

TEST_F(WebFilesTest, AnUnchangedFileIsRevalidatedAndAChangedOneSentAgain) {
    auto client = standin.client();
    auto first = client->Get("/orvani.js");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto again = client->Get("/orvani.js", {{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(again->get_header_value("ETag"), tag);

    write(site / "orvani.js", "globalThis.started = 'rebuilt';");
    auto rebuilt = client->Get("/orvani.js", {{"If-None-Match", tag}});
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->status, 200);
    EXPECT_EQ(rebuilt->body, "globalThis.started = 'rebuilt';");
    EXPECT_NE(rebuilt->get_header_value("ETag"), tag);
}

TEST_F(WebFilesTest, NothingOutsideTheFolderNorHiddenIsServed) {
    for (const char* target : {"/../secret.txt", "/..%2fsecret.txt", "/%2e%2e/secret.txt", "/icons/../../secret.txt",
                               "/./index.html", "/icons/./icon-192.png", "/.hidden", "/out.txt", "/up/secret.txt",
                               "//index.html", "/icons//icon-192.png", "/..\\secret.txt",
                               "/index.html/", "/index.html/x", "/empty/", "/empty", "/missing.js", "/fonts",
                               "/%00", "/index.html%00.png", "/-/../secret.txt", "*", "secret.txt"}) {
        const std::string reply = get_raw(target);
        EXPECT_EQ(reply.compare(0, 12, "HTTP/1.1 404"), 0) << target << ":\n" << reply.substr(0, 200);
        EXPECT_EQ(reply.find("the secret"), std::string::npos) << target;
        EXPECT_EQ(reply.find("hidden"), std::string::npos) << target;
    }
}

TEST_F(WebFilesTest, HeadAnswersAsGetWouldWithoutTheBody) {
    // Two HEADs and a GET on one kept-alive connection: a HEAD reply must carry no body bytes,
    // else the next reply would be read from the middle of it.
    RawConnection connection(standin);
    ASSERT_TRUE(connection.ok());
    const std::string head = request_head("HEAD /orvani.js HTTP/1.1", {"Host: localhost"});
    ASSERT_TRUE(connection.send(head + request_head("HEAD /missing.js HTTP/1.1", {"Host: localhost"}) +
                                request_head("GET /index.html HTTP/1.1", {"Host: localhost"})));
    std::string replies;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (replies.find("</title>") == std::string::npos && std::chrono::steady_clock::now() < until)
        replies += connection.read_reply(std::chrono::seconds(2));
    const auto first = replies.find("HTTP/1.1 200");
    const auto second = replies.find("HTTP/1.1 404", first);
    const auto third = replies.find("HTTP/1.1 200", second);
    ASSERT_EQ(first, 0u) << replies;
    ASSERT_NE(second, std::string::npos) << replies;
    ASSERT_NE(third, std::string::npos) << replies;
    const std::string head_reply = replies.substr(0, second);
    EXPECT_NE(head_reply.find("Content-Type: text/javascript; charset=utf-8"), std::string::npos) << head_reply;
    EXPECT_NE(head_reply.find("Content-Length: 26\r\n"), std::string::npos) << head_reply;
    EXPECT_EQ(head_reply.substr(head_reply.find("\r\n\r\n") + 4), "") << "no body after a HEAD's head";
    EXPECT_EQ(replies.substr(second, third - second).find("not found"), std::string::npos);
    EXPECT_NE(replies.find("<!doctype html><title>app</title>", third), std::string::npos) << replies;

    // The service's own paths take no HEAD, as no method but GET and POST.
    auto api = standin.client()->Head("/apis/v1.0.3/login");
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 404);
}

TEST_F(WebFilesTest, TheServiceKeepsItsOwnRoutes) {
    auto client = standin.client();
    auto api = client->Get("/apis/v1.0.3/login");
    ASSERT_TRUE(api);
    EXPECT_EQ(api->status, 404);
    EXPECT_NE(api->body.find("\"returnCode\":\"1005\""), std::string::npos) << api->body;
    auto tile = client->Get("/tiles/0/0/0.png");
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->status, 200);
    auto picture = client->Get("/pictures/missing.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 404);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(standin.call("login", {{"mobile", kFirstMobile}, {"pin", "0000"}}).value("returnCode", "").size(), 4u);
}

TEST(WebFiles, WithoutAFolderNoFileIsServedAndAMissingFolderStopsTheStart) {
    TempDir dir;
    {
        RunningStandin standin(dir.path() / "data", RunningStandin::Seed::None);
        auto result = standin.client()->Get("/");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 404);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    }
    ServerSettings settings;
    settings.data_dir = dir.path() / "data";
    settings.service_key = kTestKey;
    settings.web_dir = dir.path() / "no-such-site";
    settings.log_sink = [](std::string_view) {};
    std::string error;
    EXPECT_EQ(Server::open(settings, error), nullptr);
    EXPECT_NE(error.find("no-such-site"), std::string::npos) << error;
}

}  // namespace
}  // namespace standin::testing

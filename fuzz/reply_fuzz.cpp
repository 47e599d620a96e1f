// The service client's reply handling with any bytes as the reply body, for a request and for
// a picture upload: the callback is called exactly once, with nothing exactly when the body is
// no JSON or nested deeper than the limit, with the reply as the library reads it otherwise;
// the dumps in the log hold no secret; nothing a reply does exhausts the stack.
#include "app/api.h"
#include "app/app.h"
#include "app/json_read.h"
#include "app/lib_util/format.h"
#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::Json;

constexpr const char* kPin = "PIN-7391-never-logged";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// The nesting of a text that the library accepts as JSON, counted without recursion: brackets
// outside strings.
int depthOf(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

bool isSecretName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* secret :
         {"password", "oldpassword", "newpassword", "otp", "token", "memtoken", "owneridcard", "shopowneridcard"})
        if (name == secret) return true;
    return false;
}

// No value under a secret field name is left in a masked copy (walked without recursion).
bool holdsNoSecret(const Json& shown) {
    std::vector<const Json*> pending{&shown};
    while (!pending.empty()) {
        const Json* value = pending.back();
        pending.pop_back();
        if (!value->is_structured()) continue;
        for (const auto& [name, field] : value->items()) {
            if (value->is_object() && isSecretName(name) && field != "****") return false;
            pending.push_back(&field);
        }
    }
    return true;
}

struct Client {
    Client() {
        orvani::MyApp& my = app.myapp;
        my.apiOrvani = "orvani.example";
        my.api_version = "v1.0.3";
        my.api_key = kKey;
        my.lang = "th";
        app.api.emplace(app);
        std::ofstream(platform.pathFor("shop.jpg", engine::Folder::Caches)) << "picture";
    }
    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 569}};
    orvani::App app{engine};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The library reads a NUL byte as the end of its input; JSON text holds none.
    const bool accepted = body.find('\0') == std::string::npos && Json::accept(body);
    const bool decodable = accepted && depthOf(body) <= orvani::json::kMaxDepth;

    Client c;
    c.platform.reply("memberlogin", fake::ScriptedReply::text(body));
    c.platform.reply("uploadpict", fake::ScriptedReply::text(body));
    c.platform.setActivityIndicator(true);
    std::vector<orvani::Reply> replies, uploads;
    c.app.api->memberlogin({{"username", "0812345678"}, {"password", kPin}},
                           [&](const orvani::Reply& reply) { replies.push_back(reply); });
    c.platform.advance(10);
    c.app.api->uploadpict({.imageType = "02", .shopid = "5", .filename = "shop.jpg"},
                          [&](const orvani::Reply& reply) { uploads.push_back(reply); });
    c.platform.advance(10);

    require(replies.size() == 1 && uploads.size() == 1, "one callback per request");
    require(replies[0].has_value() == decodable, "nothing exactly for no JSON or too deep a reply");
    require(uploads[0].has_value() == decodable, "the upload decodes as the request does");
    if (decodable) {
        const Json expected = Json::parse(body);
        require(replies[0]->toJson() == expected && uploads[0]->toJson() == expected, "the reply as the library reads it");
        require(holdsNoSecret(orvani::masked(expected)), "masked hides every secret field");
        const bool error = expected.is_object() && expected.contains("error");
        require(c.platform.activityIndicatorShown() == !error, "the indicator is hidden for an error reply");
        orvani::lib_util::print_r(c.platform, expected);
    }
    require(c.platform.alerts().size() <= 1, "at most one alert, from the upload");
    // A reply may hold the same text in a field that is no secret; then the log may show it.
    for (const char* secret : {kPin, kKey}) {
        if (body.find(secret) != std::string::npos) continue;
        for (const std::string& line : c.platform.logLines())
            require(line.find(secret) == std::string::npos, "no secret of the request in the log");
    }
    return 0;
}

#include "app/api.h"
#include "app/app.h"
#include "engine/engine.h"
#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Json;
using fake::ScriptedReply;

constexpr const char* kHost = "orvani.example";
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// The app as the launch sequence leaves it for the service client, on the fake platform.
struct Client {
    Client() {
        orvani::MyApp& my = app.myapp;
        my.apiOrvani = kHost;
        my.api_version = "v1.0.3";
        my.api_key = kKey;
        my.lang = "th";
        app.api.emplace(app);
    }
    orvani::Api& api() { return *app.api; }

    // Sends one request and runs the clock until long after its reply; every reply the callback
    // got, as the app's own JSON.
    std::vector<std::optional<Json>> call(const std::string& operation, const Json& request) {
        // The callback writes into this local vector by reference, so a scripted reply has to
        // arrive within the 1000 ms run below. The longest delay used here is 250 ms. An empty
        // optional in the result means that the callback ran without a decoded reply, while an
        // empty vector means that it never ran.
        std::vector<std::optional<Json>> replies;
        api().apiCall(operation, request, [&replies](const orvani::Reply& reply) {
            replies.push_back(reply ? std::optional(reply->toJson()) : std::nullopt);
        });
        EXPECT_TRUE(replies.empty()) << "the reply comes later, never from inside the call";
        platform.advance(1000);
        return replies;
    }

    // The order of these three members matters: the engine is built on the platform and the app on
    // the engine, and members are constructed in declaration order and destroyed in reverse.
    // Moving one of them up would hand out a reference to an object that does not exist yet.
    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 569}};
    orvani::App app{engine};
};

// Reduces the recorded headers to name and value pairs in the order sent, so that one comparison
// also catches an extra, a missing, a repeated or a reordered header.
std::vector<std::pair<std::string, std::string>> headersOf(const fake::RecordedRequest& request) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& h : request.headers) headers.emplace_back(h.name, h.value);
    return headers;
}

// The push id is a Json and not a string so that a test can pass null for an id that is not known
// yet; the client then leaves the field out of the body.
Json loginRequest(Json pushid) {
    return {{"username", "0812345678"}, {"password", "4821"},  {"app_version", "1.0.10"},
            {"osmobile", "android"},    {"deviceid", "test-device"}, {"pushid", std::move(pushid)}};
}

TEST(ApiFraming, PostsJsonToTheOperationAddressWithTheThreeHeaders) {
    Client c;
    c.platform.reply("memberlogin", ScriptedReply::json({{"returnCode", "0000"}}));
    c.call("memberlogin", loginRequest("player-1"));

    EXPECT_EQ(c.api().baseAddress(), "https://orvani.example/apis/v1.0.3");
    ASSERT_EQ(c.platform.requests().size(), 1u);
    const fake::RecordedRequest& sent = c.platform.requests().front();
    EXPECT_EQ(sent.url, "https://orvani.example/apis/v1.0.3/memberlogin");
    EXPECT_EQ(sent.method, "POST");
    // Client sets lang to "th", yet the expected language header is "en-US": the header does not
    // follow the app's language setting.
    EXPECT_EQ(headersOf(sent), (std::vector<std::pair<std::string, std::string>>{
                                   {"Content-Type", "application/x-www-form-urlencoded"},
                                   {"Accept-Language", "en-US"},
                                   {"Authorization", kKey}}));
    EXPECT_EQ(sent.timeoutMs, std::nullopt) << "the platform's default time-out applies";
    EXPECT_EQ(sent.json, loginRequest("player-1"));
}

// Only null counts as unset. An empty text, a zero and an empty list are values and must reach the
// service, and a request that is null itself or holds nothing but nulls still becomes an empty
// object, not a missing body.
TEST(ApiFraming, UnsetFieldsAreLeftOutOfTheBody) {
    struct Case { const char* name; Json request; Json body; };
    const Case cases[] = {
        {"pushid not yet known", loginRequest(nullptr),
         {{"username", "0812345678"}, {"password", "4821"}, {"app_version", "1.0.10"}, {"osmobile", "android"},
          {"deviceid", "test-device"}}},
        {"no fields at all", Json(), Json::object()},
        {"only unset fields", {{"transactionid", nullptr}}, Json::object()},
        {"empty text and zero are values", {{"ref", ""}, {"type", 0}, {"list", Json::array()}},
         {{"ref", ""}, {"type", 0}, {"list", Json::array()}}},
    };
    for (const Case& k : cases) {
        Client c;
        c.platform.reply("verifyotp", ScriptedReply::json({{"returnCode", "0000"}}));
        c.call("verifyotp", k.request);
        ASSERT_EQ(c.platform.requests().size(), 1u) << k.name;
        EXPECT_EQ(c.platform.requests().front().json, k.body) << k.name;
    }
}

// The bytes ff and fe can occur nowhere in valid UTF-8. The test does not fix what becomes of the
// username; it asks that the request still goes out, that its other field arrives intact and that
// the caller gets its one callback.
TEST(ApiFraming, TextThatIsNoValidUtf8IsSentWithoutThrowing) {
    Client c;
    c.platform.reply("forgotpassword", ScriptedReply::json({{"returnCode", "0000"}}));
    std::vector<std::optional<Json>> replies;
    EXPECT_NO_THROW(replies = c.call("forgotpassword", {{"username", "08\xff\xfe"}, {"type", 1}}));
    ASSERT_EQ(c.platform.requests().size(), 1u);
    // The recorded body is an optional, so it has to be checked before the next line looks inside
    // it.
    ASSERT_TRUE(c.platform.requests().front().json);
    EXPECT_EQ((*c.platform.requests().front().json)["type"], 1);
    EXPECT_EQ(replies.size(), 1u);
}

// Calls each method through a member pointer and compares the address it posted to with the name
// beside it, which catches a method wired to a neighbour's operation. A new operation needs a row
// here to be covered.
TEST(ApiFraming, EachOperationPostsToItsOwnName) {
    using Operation = void (orvani::Api::*)(const Json&, orvani::ReplyCallback);
    struct Case { Operation operation; const char* name; };
    const Case cases[] = {
        {&orvani::Api::memberlogin, "memberlogin"},           {&orvani::Api::getmemberinfo, "getmemberinfo"},
        {&orvani::Api::forgotpassword, "forgotpassword"},     {&orvani::Api::changepassword, "changepassword"},
        {&orvani::Api::requestotp, "requestotp"},             {&orvani::Api::verifyotp, "verifyotp"},
        {&orvani::Api::createshop, "createshop"},             {&orvani::Api::myshoplist, "myshoplist"},
        {&orvani::Api::shopdetail, "shopdetail"},             {&orvani::Api::editshop, "editshop"},
        {&orvani::Api::categorylist, "categorylist"},         {&orvani::Api::provincelist, "provincelist"},
        {&orvani::Api::subprovincelist, "subprovincelist"},   {&orvani::Api::districtlist, "districtlist"},
        {&orvani::Api::generatepasswordshop, "generatepasswordshop"},
        {&orvani::Api::getalbumlist, "getalbumlist"},         {&orvani::Api::addalbum, "addalbum"},
        {&orvani::Api::delalbum, "delalbum"},                 {&orvani::Api::commissionlist, "commissionlist"},
        {&orvani::Api::commissiondetail, "commissiondetail"}, {&orvani::Api::outstandinglist, "outstandinglist"},
        {&orvani::Api::outstandingbyshop, "outstandingbyshop"}, {&orvani::Api::paymentlist, "paymentlist"},
    };
    Client c;
    for (const Case& k : cases) {
        // The callback increments this loop-local counter by reference, so the clock must run
        // before the pass ends. No reply is scripted in this test; the callback is still expected
        // once within 10 ms.
        int calls = 0;
        (c.api().*k.operation)({{"memid", 77}}, [&calls](const orvani::Reply&) { ++calls; });
        c.platform.advance(10);
        ASSERT_FALSE(c.platform.requests().empty());
        EXPECT_EQ(c.platform.requests().back().url, std::string("https://orvani.example/apis/v1.0.3/") + k.name);
        EXPECT_EQ(c.platform.requests().back().method, "POST") << k.name;
        EXPECT_EQ(calls, 1) << k.name;
    }
    // One client serves the whole table, so the total shows that no call sent a second request,
    // which looking only at the last request would miss.
    EXPECT_EQ(c.platform.requests().size(), std::size(cases));
}

// The member id and token keep the type they were stored with: 77 stays a number and "77" stays a
// text, which the Json comparison tells apart. When both are null the request comes back without
// the two fields, and a null request becomes an object holding just them.
TEST(ApiFraming, WithMemberAddsTheSignedInAgentUnchanged) {
    struct Case { const char* name; Json memberid; Json token; Json request; Json expected; };
    const Case cases[] = {
        {"number id, text token", 77, "tok-123", {{"shopid", "5"}},
         {{"shopid", "5"}, {"memid", 77}, {"token", "tok-123"}}},
        {"text id, number token", "77", 991, Json::object(), {{"memid", "77"}, {"token", 991}}},
        {"not signed in", nullptr, nullptr, {{"shopid", "5"}}, {{"shopid", "5"}}},
        {"no request fields", 77, "tok-123", Json(), {{"memid", 77}, {"token", "tok-123"}}},
    };
    for (const Case& k : cases) {
        Client c;
        c.app.myapp.memberid = k.memberid;
        c.app.myapp.token = k.token;
        EXPECT_EQ(c.api().withMember(k.request), k.expected) << k.name;
    }
}

TEST(ApiCallbackContract, EveryOutcomeReachesTheCallbackExactlyOnce) {
    const Json refusal = {{"error", "invalid request"}, {"returnCode", "9001"}};
    const Json accepted = {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", Json::array()}};
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::optional<Json> expected;
        bool alert;
        bool indicatorShownAfter;
    };
    const Case cases[] = {
        {"transport failure", ScriptedReply::failure("connection refused"), Json{{"Status", "fail"}}, true, false},
        {"body that is no JSON", ScriptedReply::text("<html>502 Bad Gateway</html>"), std::nullopt, false, false},
        {"empty body", ScriptedReply::text(""), std::nullopt, false, false},
        {"JSON followed by a NUL byte and more",
         ScriptedReply::text(std::string("{\"returnCode\":\"0000\"}\0<html>", 28)), std::nullopt, false, false},
        {"no body", ScriptedReply::noBody(), std::nullopt, false, false},
        {"reply holding error", ScriptedReply::json(refusal), refusal, false, false},
        {"ordinary reply", ScriptedReply::json(accepted), accepted, false, true},
    };
    // Runs each of the seven outcomes twice, once with the platform decoding the body and once
    // with the client doing it, because both paths must give the same result. The NUL case passes
    // its length explicitly, 21 bytes of JSON, the NUL and 6 bytes of markup making 28; without
    // the length the string would end at the NUL and be valid JSON.
    for (const Case& k : cases) for (const bool platformReads : {true, false}) {
        SCOPED_TRACE(platformReads ? "the platform reads the body" : "the client reads the body");
        Client c;
        c.platform.setReadsBodies(platformReads);
        ScriptedReply reply = k.reply;
        reply.delayMs = 250;
        c.platform.reply("commissionlist", reply);
        // The indicator is raised by hand before the call, so that the check afterwards shows
        // whether the client took it down or left it alone.
        c.platform.setActivityIndicator(true);

        const auto replies = c.call("commissionlist", {{"memid", 77}});

        ASSERT_EQ(replies.size(), 1u) << k.name;
        EXPECT_EQ(replies.front(), k.expected) << k.name;
        EXPECT_EQ(c.platform.activityIndicatorShown(), k.indicatorShownAfter) << k.name;
        EXPECT_EQ(c.platform.logged("Network error!"), k.alert) << k.name;
        if (!k.alert) {
            EXPECT_TRUE(c.platform.alerts().empty()) << k.name;
            continue;
        }
        ASSERT_EQ(c.platform.alerts().size(), 1u) << k.name;
        const fake::RecordedAlert& alert = c.platform.alerts().front();
        EXPECT_EQ(alert.title, c.app.dict("error"));
        EXPECT_EQ(alert.message, c.app.dict("network_error"));
        EXPECT_EQ(alert.buttons, std::vector<std::string>{c.app.dict("ok")});
    }
}

// A reply nested `depth` levels deep: the envelope object holding arrays in arrays.
std::string nestedReply(int depth) {
    // The object is the first level and each bracket pair adds one, so a depth of 64 means 63
    // arrays. The depth must be at least 2: with 1 there would be no value after "returnInfo" and
    // the text would not be JSON.
    return R"({"returnCode":"0000","returnInfo":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(ApiCallbackContract, AReplyDeeperThan64LevelsCountsAsNoJson) {
    struct Case { int depth; bool decoded; };
    // 64 and 65 sit on either side of the limit. The 50,000 levels show that input far beyond it
    // is refused in the same way, with an empty reply, the indicator down and no alert.
    for (const Case k : {Case{2, true}, Case{64, true}, Case{65, false}, Case{50'000, false}}) {
        Client c;
        c.platform.reply("memberlogin", ScriptedReply::text(nestedReply(k.depth)));
        c.platform.setActivityIndicator(true);

        const auto replies = c.call("memberlogin", loginRequest("player-1"));

        ASSERT_EQ(replies.size(), 1u) << k.depth;
        EXPECT_EQ(replies.front().has_value(), k.decoded) << k.depth;
        if (k.decoded) {
            EXPECT_EQ(replies.front(), Json::parse(nestedReply(k.depth))) << k.depth;
        }
        EXPECT_EQ(c.platform.activityIndicatorShown(), k.decoded) << k.depth;
        EXPECT_TRUE(c.platform.alerts().empty()) << k.depth;
    }
}

// Covers the places a secret can come from: request fields, the token that withMember adds, tokens
// inside replies, and the key sent in the Authorization header. One call is made to fail so that
// the logging of a transport failure is covered too.
TEST(ApiDebugLog, NoSecretReachesTheLog) {
    Client c;
    c.app.myapp.memberid = 77;
    c.app.myapp.token = "tok-4a7c1e";
    c.platform.reply("memberlogin",
                     ScriptedReply::json({{"returnCode", "0000"},
                                          {"returnInfo", {{{"memToken", "tok-4a7c1e"}, {"memId", 77}}}}}));
    c.platform.reply("changepassword", ScriptedReply::json({{"returnCode", "0000"}, {"token", "tok-9d2b03"}}));
    c.platform.reply("verifyotp", ScriptedReply::failure("timed out"));

    c.api().memberlogin(loginRequest("player-1"), [](const orvani::Reply&) {});
    c.api().changepassword(c.api().withMember({{"oldpassword", "4821"}, {"newpassword", "6305"}}),
                           [](const orvani::Reply&) {});
    c.api().verifyotp(c.api().withMember({{"otp", "918273"}, {"ref", "AB12"}}), [](const orvani::Reply&) {});
    c.platform.advance(1000);

    const std::string log = c.platform.logText();
    // These two checks keep the search for secrets meaningful, since an empty log would pass it as
    // well.
    EXPECT_NE(log.find("POST https://orvani.example/apis/v1.0.3/memberlogin"), std::string::npos) << log;
    EXPECT_NE(log.find("POST https://orvani.example/apis/v1.0.3/changepassword"), std::string::npos) << log;
    for (const char* secret : {"4821", "6305", "918273", "tok-4a7c1e", "tok-9d2b03", kKey})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " is in the log:\n" << log;
}

TEST(ApiDebugLog, AReplyIsLoggedByItsCodeAndSizeNotItsRecords) {
    Client c;
    // The body is sent as raw text so that its exact size is known. The size counts bytes and not
    // characters, so the Thai name weighs more than its length on screen suggests.
    const std::string body = R"({"returnCode":"0000","returnInfo":[{"shopOwnerName":"มานี มีนา","shopTel":"0899990000"}]})";
    c.platform.reply("shopdetail", ScriptedReply::text(body));

    c.call("shopdetail", c.api().withMember({{"shopid", "7"}}));

    EXPECT_TRUE(c.platform.logged("reply shopdetail: 0000, " + std::to_string(body.size()) + " bytes"));
    for (const char* detail : {"มานี มีนา", "0899990000"})
        EXPECT_EQ(c.platform.logText().find(detail), std::string::npos) << detail;
}

TEST(ApiDebugLog, MaskedHidesSecretsAtAnyDepth) {
    const Json reply = {
        {"returnCode", "0000"},
        {"password", "1234"},
        {"returnInfo",
         {{{"memToken", "t-1"}, {"memName", "สมชาย"}, {"token", 55}},
          {{"shop", {{"otp", "918273"}, {"ref", "AB12"}, {"OTP", "111111"}}}},
          {{"owneridcard", "1234567890123"}, {"shopOwnerIdCard", "3100500123456"}, {"shopOwnerName", "สมหญิง"}},
          Json::array({{{"newpassword", "6305"}, {"oldpassword", {{"nested", "4821"}}}}}),
          "password"}},
        {"username", "0812345678"},
    };
    const Json expected = {
        {"returnCode", "0000"},
        {"password", "****"},
        {"returnInfo",
         {{{"memToken", "****"}, {"memName", "สมชาย"}, {"token", "****"}},
          {{"shop", {{"otp", "****"}, {"ref", "AB12"}, {"OTP", "****"}}}},
          {{"owneridcard", "****"}, {"shopOwnerIdCard", "****"}, {"shopOwnerName", "สมหญิง"}},
          Json::array({{{"newpassword", "****"}, {"oldpassword", "****"}}}),
          "password"}},
        {"username", "0812345678"},
    };
    const Json before = reply;
    EXPECT_EQ(orvani::masked(reply), expected);
    EXPECT_EQ(reply, before) << "masked works on a copy";
    EXPECT_EQ(orvani::masked("1234"), "1234") << "only field values are known to be secret";
}

TEST(ApiDebugLog, MaskedStopsAt64Levels) {
    // Built by moving, never copying, so that making the value does not recurse 50,000 times.
    Json deep = {{"password", "1234"}};
    for (int level = 1; level < 50'000; ++level) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    // Of the 50,000 levels, 49,999 are arrays around one object. The copy must keep 64 arrays and
    // put the mask in place of whatever lies below, so the walk down ends at a text and never
    // reaches the password.
    Json shown = orvani::masked(deep);
    int depth = 0;
    const Json* at = &shown;
    while (at->is_array()) {
        ++depth;
        ASSERT_EQ(at->size(), 1u);
        at = &(*at)[0];
    }
    EXPECT_EQ(depth, 64);
    EXPECT_EQ(*at, "****") << "the part below 64 levels is hidden as a whole";
}

}  // namespace

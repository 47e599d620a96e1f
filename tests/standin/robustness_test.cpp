// Hostile and broken requests: each gets a refusal envelope or an HTTP error status, and the
// stand-in goes on answering.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

using nlohmann::json;

// The agent signs in before any broken request is sent, so the check after it also shows that the
// session outlived it.
class RobustnessTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);

    void expect_still_serving() {
        EXPECT_EQ(standin.call("myshoplist", {}, agent).value("returnCode", ""), "0000");
    }
};

TEST_F(RobustnessTest, BrokenBodiesAreRefusedWithAnEnvelope) {
    // The two session members without braces, so that a case can wrap them in an object and add
    // its own field after them.
    const std::string session = "\"memid\":\"" + agent.memid + "\",\"token\":\"" + agent.token + "\"";
    struct Case {
        const char* what;
        std::string body;
        const char* code;
    };
    // 1002 is expected where the body as a whole cannot be taken as a JSON object, and 1004 where
    // it can but one field has an unusable type or value. In the UTF-8 case the byte C3 opens a
    // two-byte sequence that 28 cannot continue.
    for (const Case& c : std::vector<Case>{
             {"empty", "", "1002"},
             {"form fields", "memid=1&token=x", "1002"},
             {"cut short", "{" + session + ",\"shopid\":", "1002"},
             {"a list", "[" + session.substr(0, 8) + "]", "1002"},
             {"a number", "42", "1002"},
             {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), "1002"},
             {"bad UTF-8", "{" + session + ",\"shopid\":\"\xC3\x28\"}", "1002"},
             {"memid a list", "{\"memid\":[1],\"token\":\"" + agent.token + "\"}", "1004"},
             {"token true", "{\"memid\":\"" + agent.memid + "\",\"token\":true}", "1004"},
             {"shopid an object", "{" + session + ",\"shopid\":{\"$gt\":0}}", "1004"},
             {"shopid a fraction", "{" + session + ",\"shopid\":1.5}", "1004"},
             {"shopid too big", "{" + session + ",\"shopid\":123456789012345678901234567890}", "1004"},
             {"shopid SQL", "{" + session + ",\"shopid\":\"1 OR 1=1\"}", "1004"},
         }) {
        // Sent raw because call() serialises a json value and so could not produce a malformed
        // body. The key is given by hand, which keeps a missing one from being the reason for
        // refusal.
        auto result = standin.post_raw("shopdetail", c.body, {{"Authorization", kTestKey}});
        ASSERT_TRUE(result) << c.what;
        // A refusal of this kind travels in the envelope, with HTTP status 200.
        EXPECT_EQ(result->status, 200) << c.what;
        EXPECT_EQ(json::parse(result->body, nullptr, false).value("returnCode", ""), c.code) << c.what;
    }
    expect_still_serving();
}

TEST_F(RobustnessTest, ABodyOfTenMegabytesIsTurnedAwayCleanly) {
    // Ten times 1024 times 1024 letters plus 15 characters of JSON around them, 10485775 bytes in
    // all.
    const std::string body = "{\"username\":\"" + std::string(10 * 1024 * 1024, 'a') + "\"}";
    auto result = standin.post_raw("memberlogin", body, {{"Authorization", kTestKey}});
    // The stand-in answers 413 as soon as it has read the headers; the client may still be
    // writing the body and see the connection close instead. Either way nothing was served.
    if (result) {
        EXPECT_EQ(result->status, 413);
        EXPECT_EQ(json::parse(result->body, nullptr, false).value("returnCode", ""), "1006");
    }
    expect_still_serving();
}

TEST_F(RobustnessTest, UnknownPathsAndMethodsGetAnErrorStatus) {
    auto client = standin.client();
    httplib::Headers key{{"Authorization", kTestKey}};
    // httplib::Result can be moved but not copied, so the cases are pushed one by one; an
    // initializer list would need copies.
    struct Case {
        const char* what;
        httplib::Result result;
    };
    std::vector<Case> cases;
    cases.push_back({"unknown operation", client->Post("/apis/v1.0.3/dropall", key, "{}", "application/json")});
    cases.push_back({"other version", client->Post("/apis/v9/memberlogin", key, "{}", "application/json")});
    cases.push_back({"operation by GET", client->Get((operation_prefix() + "memberlogin").c_str(), key)});
    cases.push_back({"root", client->Get("/")});
    cases.push_back({"DELETE", client->Delete("/pictures/demo_shop_2.png", key)});
    for (const Case& c : cases) {
        ASSERT_TRUE(c.result) << c.what;
        // Any error status will do, but there must be a reply: a dropped connection fails the
        // assertion before this.
        EXPECT_GE(c.result->status, 400) << c.what;
    }
    expect_still_serving();
}

TEST_F(RobustnessTest, AConnectionThatIsNoTlsDoesNotStopTheService) {
    httplib::Client plain("127.0.0.1", standin.port());
    // The server may wait for a TLS handshake that never comes, so short timeouts keep the test
    // from hanging.
    plain.set_connection_timeout(2);
    plain.set_read_timeout(2);
    auto result = plain.Post((operation_prefix() + "memberlogin").c_str(), "{}", "application/json");
    // No reply at all passes, and so does any status but 200.
    EXPECT_FALSE(result && result->status == 200);
    expect_still_serving();
}

}  // namespace
}  // namespace standin::testing

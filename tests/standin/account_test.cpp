// Sign-in, the PIN limit, a forgotten PIN and a PIN change, and what the log may never hold.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

namespace standin::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Each test gets a fresh directory and a running server of its own, so wrong-PIN counts, locks and
// tokens do not leak from one test into the next. The members' order matters: standin works in dir
// and is destroyed before it. Tests sign in as the first demo agent, then compare return codes
// through the two helpers, move the server's clock to pass a lock, or read a new PIN from its log.
class AccountTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    const std::string pin = built_in_demo_pins().first;

    // A reply without a returnCode gives an empty string, which matches none of the expected
    // codes, so the test fails instead of throwing.
    std::string sign_in_code(const std::string& password) {
        return standin.call("memberlogin", {{"username", kFirstMobile}, {"password", password}}).value("returnCode", "");
    }
    // The body defaults to an empty object, not to json's null, and is taken by value so that it
    // can be moved on into the call.
    std::string code_of(const std::string& operation, const Session& session, json body = json::object()) {
        return standin.call(operation, std::move(body), session).value("returnCode", "");
    }
};

TEST_F(AccountTest, IssuedTokensGoToTheTokenFileAloneWhenOneIsNamed) {
    const std::filesystem::path file = dir.path() / "tokens";
    ::setenv("ORVANI_STANDIN_TOKEN_FILE", file.c_str(), 1);
    // The server was already running when the variable was set, so these sign-ins show that it is
    // looked up at sign-in and not once at the start.
    Session one = standin.sign_in(kFirstMobile, pin);
    Session two = standin.sign_in(kFirstMobile, pin);
    ::unsetenv("ORVANI_STANDIN_TOKEN_FILE");
    // This token is issued after the variable is gone and must not reach the file, which the exact
    // comparison below checks along with the order of the other two.
    standin.sign_in(kFirstMobile, pin);

    std::ifstream in(file);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, one.token + "\n" + two.token + "\n");
    // Masking with perms::all leaves just the nine read, write and execute bits, which must come
    // to 0600: the owner may read and write, nobody else anything.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(AccountTest, SignInGivesARandomTokenThatTheOtherOperationsAccept) {
    Session one = standin.sign_in(kFirstMobile, pin);
    Session two = standin.sign_in(kFirstMobile, pin);
    // At least 32 lower-case hex digits, which is room for 128 bits.
    EXPECT_TRUE(std::regex_match(one.token, std::regex("[0-9a-f]{32,}"))) << one.token;
    EXPECT_NE(one.token, two.token);
    // memid goes back as the app received it (text) or as a number.
    EXPECT_EQ(code_of("getmemberinfo", one), "0000");
    // The session's memid is text, so it is turned into a number for this call. The first token
    // was used after the second was issued, so a new sign-in does not end an older one.
    EXPECT_EQ(standin.call("getmemberinfo", {{"memid", std::stoll(two.memid)}, {"token", two.token}}).value("returnCode", ""),
              "0000");
}

TEST_F(AccountTest, EachFifthWrongPinLocksTheSignInForLongerUntilARightPinAfterTheLock) {
    // One row of locks: how long the lock lasts, and the duration as the message words it. The
    // last length appears twice in the table to show that locks stop growing at 60 minutes.
    struct Round {
        std::chrono::seconds lock;
        const char* says;
    };
    for (const Round& round : std::vector<Round>{{60s, "1 นาที"},
                                                 {5min, "5 นาที"},
                                                 {15min, "15 นาที"},
                                                 {60min, "60 นาที"},
                                                 {60min, "60 นาที"}}) {
        // Four wrong PINs are merely refused and the fifth sets the lock. That the first four get
        // 1101 again in the next round shows that the count restarts after a lock, while the
        // lock's length goes on growing.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sign_in_code("0000"), "1101") << round.says;
        auto locked = standin.call("memberlogin", {{"username", kFirstMobile}, {"password", "0000"}});
        EXPECT_EQ(locked.value("returnCode", ""), "1102") << round.says;
        // The words before the duration belong to the search: "5 นาที" alone would also be found
        // in "15 นาที".
        EXPECT_NE(locked.value("returnMessage", "").find(std::string("กรุณาลองใหม่อีกครั้งใน ") + round.says),
                  std::string::npos)
            << locked.dump();
        EXPECT_EQ(sign_in_code(pin), "1102") << "the right PIN does not open a locked sign-in";
        // The clock is moved by hand, so even the 60-minute locks take no real time. A second
        // before the end the lock must hold; after the last second, at exactly its full length, it
        // must be open.
        standin.clock().advance(round.lock - 1s);
        EXPECT_EQ(sign_in_code(pin), "1102") << round.says << ", a second before its end";
        standin.clock().advance(1s);
    }
    EXPECT_EQ(sign_in_code(pin), "0000") << "the lock ends by itself";
    // With the right PIN just accepted, five wrong ones must bring the 1-minute lock again. Had
    // the row of locks not started over, this would be 60 minutes.
    for (int i = 0; i < 4; ++i) sign_in_code("0000");
    EXPECT_NE(standin.call("memberlogin", {{"username", kFirstMobile}, {"password", "0000"}})
                  .value("returnMessage", "")
                  .find("1 นาที"),
              std::string::npos)
        << "a right PIN after a lock starts the row of locks again";
}

TEST_F(AccountTest, ANewPinNeitherForgetsWrongPinsNorLiftsALock) {
    // With four wrong PINs before the reset, one more wrong one must be the fifth and lock. With
    // five, the lock already stands and even the new PIN must be refused.
    struct Case {
        const char* what;
        int wrong_before;
        const char* code_after;  // of one wrong PIN after the reset, or of the new PIN
        bool new_pin_after;
    };
    for (const Case& c : std::vector<Case>{{"four wrong PINs are still counted", 4, "1102", false},
                                           {"a lock stays", 5, "1102", true}}) {
        TempDir own;
        // Each case needs a server of its own, or the wrong PINs of the first would count in the
        // second.
        RunningStandin fresh(own.path());
        auto code = [&](const std::string& password) {
            return fresh.call("memberlogin", {{"username", kFirstMobile}, {"password", password}}).value("returnCode", "");
        };
        for (int i = 0; i < c.wrong_before; ++i) code("0000");
        ASSERT_EQ(fresh.call("forgotpassword", {{"mobile", kFirstMobile}, {"type", 1}}).value("returnCode", ""), "0000");
        // The new PIN is sent as a message that ends up in the log, the one place where a test can
        // read it.
        const std::string new_pin = pin_from_log(fresh, kFirstMobile);
        ASSERT_EQ(new_pin.size(), 4u);
        // The wrong PIN must differ from the new one, which could happen to be 0000; then 1111 is
        // used.
        EXPECT_EQ(code(c.new_pin_after ? new_pin : (new_pin == "0000" ? "1111" : "0000")), c.code_after) << c.what;
    }
}

TEST_F(AccountTest, WrongPinsSentAtOnceCannotGetPastTheLimit) {
    // Each future runs on a thread of its own, as launch::async demands; with the default policy
    // the tries could run one after another in get() and prove nothing about simultaneous ones.
    std::vector<std::future<std::string>> tries;
    for (int i = 0; i < 12; ++i)
        tries.push_back(std::async(std::launch::async, [this] { return sign_in_code("0000"); }));
    // Which tries get 1101 and which 1102 depends on timing, so it is only checked that none gets
    // in. Twelve are well past the limit of five, so the right PIN must then meet a lock.
    for (auto& code : tries) EXPECT_NE(code.get(), "0000");
    EXPECT_EQ(sign_in_code(pin), "1102");
}

TEST_F(AccountTest, AForgottenPinIsReplacedAndEndsEarlierSignIns) {
    Session before = standin.sign_in(kFirstMobile, pin);
    ASSERT_EQ(standin.call("forgotpassword", {{"mobile", kFirstMobile}, {"type", "1"}}).value("returnCode", ""), "0000");
    const std::string new_pin = pin_from_log(standin, kFirstMobile);
    ASSERT_EQ(new_pin.size(), 4u);

    // The new PIN may happen to equal the old one, and then the old one rightly still works.
    if (new_pin != pin) {
        EXPECT_EQ(sign_in_code(pin), "1101");
    }
    EXPECT_EQ(sign_in_code(new_pin), "0000");
    EXPECT_EQ(code_of("myshoplist", before), "1103");
}

TEST_F(AccountTest, AnUnknownNumberGetsTheSameAnswerAndNoMessage) {
    auto reply = standin.call("forgotpassword", {{"mobile", "0800000001"}, {"type", 1}});
    EXPECT_EQ(reply.value("returnCode", ""), "0000");
    // An empty string means that no line matched. The reply is the same as for a known number, so
    // only the log shows that no message went out.
    EXPECT_EQ(standin.last_log_line_with("SMS to 0800000001"), "");
}

TEST_F(AccountTest, APinChangeKeepsTheTokenAndReplacesThePin) {
    Session session = standin.sign_in(kFirstMobile, pin);
    // The new PIN must differ from the current one, or the check that the old PIN stops working
    // would fail.
    const std::string new_pin = pin == "4321" ? "8765" : "4321";
    EXPECT_EQ(code_of("changepassword", session, {{"oldpassword", "9999"}, {"newpassword", new_pin}}), "1104");
    EXPECT_EQ(code_of("changepassword", session, {{"oldpassword", pin}, {"newpassword", new_pin}}), "0000");

    // Unlike after a forgotten PIN, the session that made the change goes on working.
    EXPECT_EQ(code_of("myshoplist", session), "0000");
    EXPECT_EQ(sign_in_code(pin), "1101");
    EXPECT_EQ(sign_in_code(new_pin), "0000");
}

TEST_F(AccountTest, WrongOldPinsCountTowardsTheLimit) {
    Session session = standin.sign_in(kFirstMobile, pin);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(code_of("changepassword", session, {{"oldpassword", "9999"}, {"newpassword", "1111"}}), "1104");
    // The count is shared with the sign-in: the fifth wrong old PIN locks, and the right PIN is
    // then refused at sign-in too.
    EXPECT_EQ(code_of("changepassword", session, {{"oldpassword", "9999"}, {"newpassword", "1111"}}), "1102");
    EXPECT_EQ(sign_in_code(pin), "1102");
}

TEST_F(AccountTest, TheLogNeverHoldsTheKeyAPinOrAToken) {
    Session session = standin.sign_in(kFirstMobile, pin);
    standin.call("changepassword", {{"oldpassword", pin}, {"newpassword", "2468"}}, session);
    standin.call("myshoplist", {}, session);
    // A wrong PIN must stay out of the log as well, since it may be a mistyped right one.
    standin.call("memberlogin", {{"username", kFirstMobile}, {"password", "1357"}});
    for (const std::string& line : standin.log_lines()) {
        EXPECT_EQ(line.find(kTestKey), std::string::npos) << line;
        EXPECT_EQ(line.find(session.token), std::string::npos) << line;
        for (const std::string& secret : {pin, std::string("2468"), std::string("1357")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // Without this an empty log would pass the loop above.
    EXPECT_NE(standin.last_log_line_with("/memberlogin"), "") << "each request is logged";
}

}  // namespace
}  // namespace standin::testing

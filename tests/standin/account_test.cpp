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

// The device identity the harness signs in with: the agent's own phone once it has signed in.
constexpr const char* kPhone = "test-device";

class AccountTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    const std::string pin = built_in_demo_pins().first;

    // From the agent's phone, or from another device at another address.
    std::string sign_in_code(const std::string& password, const char* device = kPhone, const char* from = nullptr) {
        const json body{{"username", kFirstMobile}, {"password", password}, {"deviceid", device}};
        return (from ? call_from(standin, from, "memberlogin", body) : standin.call("memberlogin", body))
            .value("returnCode", "");
    }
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

TEST_F(AccountTest, EachFifthWrongPinFromTheAgentsPhoneLocksItForLongerUntilARightPinAfterTheLock) {
    standin.sign_in(kFirstMobile, pin);
    struct Round {
        std::chrono::seconds lock;
        const char* says;
    };
    for (const Round& round : std::vector<Round>{{60s, "1 นาที"},
                                                 {5min, "5 นาที"},
                                                 {15min, "15 นาที"},
                                                 {60min, "60 นาที"},
                                                 {60min, "60 นาที"}}) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(sign_in_code("0000"), "1101") << round.says;
        auto locked = standin.call("memberlogin", {{"username", kFirstMobile}, {"password", "0000"}, {"deviceid", kPhone}});
        EXPECT_EQ(locked.value("returnCode", ""), "1102") << round.says;
        EXPECT_NE(locked.value("returnMessage", "").find(std::string("กรุณาลองใหม่อีกครั้งใน ") + round.says),
                  std::string::npos)
            << locked.dump();
        EXPECT_EQ(sign_in_code(pin), "1102") << "the right PIN does not open a locked sign-in";
        standin.clock().advance(round.lock - 1s);
        EXPECT_EQ(sign_in_code(pin), "1102") << round.says << ", a second before its end";
        standin.clock().advance(1s);
    }
    EXPECT_EQ(sign_in_code(pin), "0000") << "the lock ends by itself";
    for (int i = 0; i < 4; ++i) sign_in_code("0000");
    EXPECT_NE(standin.call("memberlogin", {{"username", kFirstMobile}, {"password", "0000"}, {"deviceid", kPhone}})
                  .value("returnMessage", "")
                  .find("1 นาที"),
              std::string::npos)
        << "a right PIN after a lock starts the row of locks again";
}

TEST_F(AccountTest, ANewPinNeitherForgetsWrongPinsNorLiftsALock) {
    struct Case {
        const char* what;
        int wrong_before;
        const char* code_after;  // of one wrong PIN after the reset, or of the new PIN
        bool new_pin_after;
    };
    for (const Case& c : std::vector<Case>{{"four wrong PINs are still counted", 4, "1102", false},
                                           {"a lock stays", 5, "1102", true}}) {
        TempDir own;
        RunningStandin fresh(own.path());
        fresh.sign_in(kFirstMobile, pin);
        auto code = [&](const std::string& password) {
            return fresh.call("memberlogin", {{"username", kFirstMobile}, {"password", password}, {"deviceid", kPhone}})
                .value("returnCode", "");
        };
        for (int i = 0; i < c.wrong_before; ++i) code("0000");
        ASSERT_EQ(fresh.call("forgotpassword", {{"mobile", kFirstMobile}, {"type", 1}}).value("returnCode", ""), "0000");
        const std::string new_pin = pin_from_log(fresh, kFirstMobile);
        ASSERT_EQ(new_pin.size(), 4u);
        EXPECT_EQ(code(c.new_pin_after ? new_pin : (new_pin == "0000" ? "1111" : "0000")), c.code_after) << c.what;
    }
}

TEST_F(AccountTest, WrongPinsSentAtOnceCannotGetPastTheLimits) {
    standin.sign_in(kFirstMobile, pin);
    struct Case {
        const char* what;
        const char* device;
        int checked_at_most;  // answers "wrong PIN"; the others are "locked"
    };
    for (const Case& c : std::vector<Case>{{"from another device", "other-device", 3}, {"from the phone", kPhone, 4}}) {
        std::vector<std::future<std::string>> tries;
        for (int i = 0; i < 12; ++i)
            tries.push_back(std::async(std::launch::async, [&] { return sign_in_code("0000", c.device); }));
        int checked = 0;
        for (auto& code : tries) {
            const std::string answer = code.get();
            EXPECT_TRUE(answer == "1101" || answer == "1102") << c.what << ": " << answer;
            checked += answer == "1101";
        }
        EXPECT_LE(checked, c.checked_at_most) << c.what;
        EXPECT_EQ(sign_in_code(pin, c.device), "1102") << c.what;
    }
}

TEST_F(AccountTest, NoOneElseCanLockTheAgentsPhoneOutNorGuessOnePercentOfThePinsIn30Days) {
    standin.sign_in(kFirstMobile, pin);
    int checked = 0, attempts = 0;
    // Every two hours for 30 days, five guesses, each from a device and an address never seen.
    for (int hour = 0; hour < 30 * 24; hour += 2) {
        for (int i = 0; i < 5; ++i, ++attempts) {
            const std::string device = "attacker-" + std::to_string(attempts);
            const std::string from = "127.0.0." + std::to_string(2 + attempts % 50);
            const std::string answer = sign_in_code(pin == "0000" ? "1111" : std::to_string(1000 + attempts % 9000),
                                                    device.c_str(), from.c_str());
            ASSERT_TRUE(answer == "1101" || answer == "1102" || answer == "0000") << answer;
            EXPECT_NE(answer, "0000") << "guess " << attempts << " signed in";
            checked += answer == "1101";
        }
        if (hour % 24 == 12) {
            EXPECT_EQ(sign_in_code(pin), "0000") << "the agent's phone on day " << hour / 24;
        }
        standin.clock().advance(2h);
    }
    EXPECT_GT(checked, 0);
    EXPECT_LE(checked, 90) << "3 a day: " << checked << " of " << attempts << " guesses were checked";
    const auto locked = standin.call("memberlogin", {{"username", kFirstMobile}, {"password", "1111"}, {"deviceid", "x"}});
    EXPECT_TRUE(locked.value("returnCode", "") == "1101" || locked.value("returnCode", "") == "1102") << locked.dump();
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

TEST_F(AccountTest, WrongOldPinsCountTowardsTheNumbersAllowanceButNotAgainstThePhone) {
    Session session = standin.sign_in(kFirstMobile, pin);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(code_of("changepassword", session, {{"oldpassword", "9999"}, {"newpassword", "1111"}}), "1104");
    const json locked = standin.call("changepassword", {{"oldpassword", "9999"}, {"newpassword", "1111"}}, session);
    EXPECT_EQ(locked.value("returnCode", ""), "1102");
    EXPECT_NE(locked.value("returnMessage", "").find("24 ชั่วโมง"), std::string::npos) << locked.dump();
    EXPECT_EQ(sign_in_code(pin, "new-phone", "127.0.0.2"), "1102") << "another device shares the allowance";
    EXPECT_EQ(sign_in_code(pin), "0000") << "the agent's own phone does not";
    standin.clock().advance(24h);
    EXPECT_EQ(sign_in_code(pin, "new-phone", "127.0.0.2"), "0000") << "a day later";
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

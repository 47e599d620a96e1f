// How often new PINs and OTPs may be asked for (per mobile number, per agent, per client
// address), and how many wrong OTPs a number takes over all its requests.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kHere = "127.0.0.1";
constexpr const char* kThere = "127.0.0.2";

struct Step {
    std::chrono::seconds after;  // since the step before
    const char* from;
    const char* mobile;
    const char* code;
    const char* wait = "";  // the wait the refusal names
    // For OTPs, when it differs: the first agent asks from here and the second from there.
    const char* otp_code = nullptr;
    const char* otp_wait = nullptr;
};

// One per minute and five per hour per number; a client address is no limit on its own
// (hundreds of agents may be behind one carrier address), but an agent is.
const std::vector<Step>& steps() {
    static const std::vector<Step> all{
        {0s, kHere, "0812345678", "0000"},
        {0s, kHere, "0812345678", "1009", "1 นาที"},
        {20s, kThere, "0812345678", "1009", "40 วินาที"},  // the number's limit, from another client
        {0s, kThere, "0891111111", "0000"},               // another client, another number
        {0s, kThere, "0892222222", "0000", "", "1009", "1 นาที"},  // the same client (agent) at once, another number
        {40s, kHere, "0812345678", "0000"},
        {60s, kHere, "0812345678", "0000"},
        {60s, kHere, "0812345678", "0000"},
        {60s, kHere, "0812345678", "0000"},
        {60s, kHere, "0812345678", "1009", "55 นาที"},  // five in this hour, the first of them 5 minutes ago
        {54min, kHere, "0812345678", "1009", "1 นาที"},
        {1min, kHere, "0812345678", "0000"},
    };
    return all;
}

void walk(RunningStandin& standin, const std::string& operation, const std::function<json(const Step&)>& body_for) {
    const bool otp = operation == "requestotp";
    int index = 0;
    for (const Step& step : steps()) {
        standin.clock().advance(step.after);
        const json reply = call_from(standin, step.from, operation, body_for(step));
        const std::string where = operation + " step " + std::to_string(index++);
        const char* code = otp && step.otp_code ? step.otp_code : step.code;
        const char* wait = otp && step.otp_wait ? step.otp_wait : step.wait;
        EXPECT_EQ(reply.value("returnCode", ""), code) << where << ": " << reply.dump();
        if (*wait) {
            EXPECT_NE(reply.value("returnMessage", "").find(std::string("กรุณาลองใหม่อีกครั้งใน ") + wait),
                      std::string::npos)
                << where << ": " << reply.dump();
        }
    }
}

TEST(RateLimits, NewPinsAreSentOncePerMinuteAndFiveTimesPerHourPerNumber) {
    TempDir dir;
    RunningStandin standin(dir.path());
    walk(standin, "forgotpassword", [](const Step& step) { return json{{"mobile", step.mobile}, {"type", 1}}; });
    EXPECT_EQ(standin.last_log_line_with("SMS to 0812345678").empty(), false);
}

TEST(RateLimits, OtpsAreSentOncePerMinuteAndFiveTimesPerHourPerNumberAndOnceAMinutePerAgent) {
    TempDir dir;
    RunningStandin standin(dir.path());
    // The agents' own numbers would be numbers in use; these are numbers of new shops.
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const Session second = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    walk(standin, "requestotp", [&](const Step& step) {
        const std::string shop_mobile = std::string("08") + (step.mobile + 2);
        return with_session({{"shopname", "ร้านใหม่"}, {"mobile", shop_mobile == kFirstMobile ? "0873456789" : shop_mobile}},
                            step.from == kHere ? first : second);
    });
}

TEST(RateLimits, OneAgentGetsOneOtpAMinuteFromAnyNumberOfAddressesAndTenAnHour) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const Session other = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    auto ask = [&](const Session& session, const std::string& from, int number) {
        char mobile[16];
        std::snprintf(mobile, sizeof mobile, "08655%05d", number);
        return call_from(standin, from.c_str(), "requestotp", with_session({{"shopname", "ร้าน"}, {"mobile", mobile}}, session))
            .value("returnCode", "");
    };
    // The agent's token from 40 addresses at once: one SMS.
    int sent = 0;
    for (int i = 0; i < 40; ++i) sent += ask(agent, "127.0.0." + std::to_string(2 + i), i) == "0000";
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(ask(other, "127.0.0.2", 100), "0000") << "another agent behind the same address is not held up";
    for (int i = 1; i < 10; ++i) {
        standin.clock().advance(61s);
        EXPECT_EQ(ask(agent, kHere, 200 + i), "0000") << "OTP " << i + 1 << " of the hour";
    }
    standin.clock().advance(61s);
    EXPECT_EQ(ask(agent, kHere, 300), "1009") << "the eleventh in an hour";
}

TEST(RateLimits, ManyAgentsBehindOneAddressAskForNewPinsAndOtpsAtOnce) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const Session second = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    for (const auto& [session, mobile] : {std::pair{first, "0871111111"}, std::pair{second, "0872222222"}})
        EXPECT_EQ(call_from(standin, kThere, "requestotp", with_session({{"shopname", "ร้าน"}, {"mobile", mobile}}, session))
                      .value("returnCode", ""),
                  "0000")
            << mobile;
    for (const char* mobile : {kFirstMobile, kSecondMobile, "0800000001", "0800000002"})
        EXPECT_EQ(call_from(standin, kThere, "forgotpassword", {{"mobile", mobile}, {"type", 1}}).value("returnCode", ""), "0000")
            << mobile;
}

TEST(RateLimits, ANumberTakesSixWrongOtpsAnHourOverAllItsRequests) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    auto request = [&] {
        const json reply = standin.call("requestotp", {{"shopname", "ร้านทดลอง"}, {"mobile", "0873456789"}}, agent);
        EXPECT_EQ(reply.value("returnCode", ""), "0000") << reply.dump();
        const json record = reply["returnInfo"].is_array() && !reply["returnInfo"].empty() ? reply["returnInfo"][0] : json();
        return std::pair{record, otp_from_log(standin, "0873456789")};
    };
    auto verify = [&](const json& record, const std::string& otp) {
        return standin.call("verifyotp", {{"transactionid", record.value("transactionId", "")},
                                          {"ref", record.value("refOtp", "")}, {"otp", otp}},
                            agent);
    };
    struct Round {
        int wrong;
        const char* last_code;  // of the last wrong OTP, or of the right one when none is wrong
    };
    for (const Round& round : std::vector<Round>{{3, "1206"}, {3, "1206"}, {0, "1208"}}) {
        auto [record, otp] = request();
        json last;
        for (int i = 0; i < round.wrong; ++i) last = verify(record, otp == "000000" ? "111111" : "000000");
        if (round.wrong == 0) last = verify(record, otp);
        EXPECT_EQ(last.value("returnCode", ""), round.last_code) << last.dump();
        standin.clock().advance(61s);
    }
    standin.clock().advance(60min);
    auto [record, otp] = request();
    EXPECT_EQ(verify(record, otp).value("returnCode", ""), "0000") << "an hour later the number takes OTPs again";
}

}  // namespace
}  // namespace standin::testing

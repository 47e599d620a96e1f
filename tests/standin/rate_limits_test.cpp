// How often new PINs and OTPs may be asked for (per mobile number and per client address), and
// how many wrong OTPs a number takes over all its requests.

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
};

// One per minute and five per hour, per number and per client.
const std::vector<Step>& steps() {
    static const std::vector<Step> all{
        {0s, kHere, "0812345678", "0000"},
        {0s, kHere, "0812345678", "1009", "1 นาที"},
        {20s, kThere, "0812345678", "1009", "40 วินาที"},  // the number's limit, from another client
        {0s, kThere, "0891111111", "0000"},               // another client, another number
        {0s, kHere, "0892222222", "1009", "40 วินาที"},     // the client's limit, for another number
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

void walk(RunningStandin& standin, const std::string& operation, const std::function<json(const char*)>& body_for) {
    int index = 0;
    for (const Step& step : steps()) {
        standin.clock().advance(step.after);
        const json reply = call_from(standin, step.from, operation, body_for(step.mobile));
        const std::string where = operation + " step " + std::to_string(index++);
        EXPECT_EQ(reply.value("returnCode", ""), step.code) << where << ": " << reply.dump();
        if (*step.wait) {
            EXPECT_NE(reply.value("returnMessage", "").find(std::string("กรุณาลองใหม่อีกครั้งใน ") + step.wait),
                      std::string::npos)
                << where << ": " << reply.dump();
        }
    }
}

TEST(RateLimits, NewPinsAreSentOncePerMinuteAndFiveTimesPerHourPerNumberAndClient) {
    TempDir dir;
    RunningStandin standin(dir.path());
    walk(standin, "forgotpassword", [](const char* mobile) { return json{{"mobile", mobile}, {"type", 1}}; });
    EXPECT_EQ(standin.last_log_line_with("SMS to 0892222222"), "") << "a refused request sends nothing";
}

TEST(RateLimits, OtpsAreSentOncePerMinuteAndFiveTimesPerHourPerNumberAndClient) {
    TempDir dir;
    RunningStandin standin(dir.path());
    // The agent's own number would be a number in use; these are numbers of new shops.
    const Session agent = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    walk(standin, "requestotp", [&](const char* mobile) {
        const std::string shop_mobile = std::string("08") + (mobile + 2);
        return with_session({{"shopname", "ร้านใหม่"}, {"mobile", shop_mobile == kFirstMobile ? "0873456789" : shop_mobile}},
                            agent);
    });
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

// Registering a shop: an OTP to the owner's number, its check, and the shop's creation.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

using nlohmann::json;

constexpr const char* kOwner = "0871234567";
constexpr const char* kShopName = "ร้านส้มตำนัว";

class RegistrationTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);

    struct Requested {
        std::string ref, transaction, otp;
    };
    // Joins two sources: the reference and transaction come from the last entry of returnInfo, the
    // OTP from the newest SMS to that number in the log.
    Requested request_otp(const Session& session, const std::string& mobile = kOwner) {
        auto reply = standin.call("requestotp", {{"shopname", kShopName}, {"mobile", mobile}}, session);
        EXPECT_EQ(reply.value("returnCode", ""), "0000") << reply.dump();
        const json record = reply["returnInfo"].is_array() && !reply["returnInfo"].empty() ? reply["returnInfo"].back() : json();
        return {record.value("refOtp", ""), record.value("transactionId", ""), otp_from_log(standin, mobile)};
    }
    // Takes the code apart from the request, so a test can pair a genuine transaction and
    // reference with a wrong OTP. A null session stands for the fixture's agent.
    std::string verify(const Requested& requested, const std::string& otp, const Session* session = nullptr) {
        return standin
            .call("verifyotp", {{"transactionid", requested.transaction}, {"ref", requested.ref}, {"otp", otp}},
                  session ? *session : agent)
            .value("returnCode", "");
    }
    json create(const std::string& mobile = kOwner) {
        return standin.call("createshop", {{"shopname", kShopName}, {"mobile", mobile}}, agent);
    }
    // Differs from the given OTP whatever it is: 000000 gives 111111, and any other code gives
    // 000000.
    static std::string other_than(const std::string& otp) { return otp == "000000" ? "111111" : "000000"; }
};

// For tours that photograph the OTP screen the reference codes count up.
TEST_F(RegistrationTest, CountedReferenceCodesCountUp) {
    struct Counted {
        Counted() { ::setenv("ORVANI_STANDIN_OTP_REFS", "counted", 1); }
        ~Counted() { ::unsetenv("ORVANI_STANDIN_OTP_REFS"); }
    };
    std::vector<std::string> refs, otps;
    {
        Counted counted;
        for (const char* mobile : {"0871234567", "0871234568"}) {
            const Requested requested = request_otp(agent, mobile);
            refs.push_back(requested.ref);
            otps.push_back(requested.otp);
            standin.clock().advance(std::chrono::seconds(61));
        }
    }
    EXPECT_EQ(refs, (std::vector<std::string>{"AAAA", "AAAB"}));
    for (const std::string& otp : otps) EXPECT_EQ(otp.size(), 6u) << "the OTP is still sent";
}

TEST_F(RegistrationTest, AnAcceptedOtpLetsTheAgentCreateTheShopOnce) {
    Requested requested = request_otp(agent);
    ASSERT_EQ(requested.otp.size(), 6u) << "the OTP is written to the log in place of the SMS";
    EXPECT_FALSE(requested.ref.empty());
    EXPECT_NE(standin.last_log_line_with("SMS to " + std::string(kOwner)).find(requested.ref), std::string::npos);

    EXPECT_EQ(create().value("returnCode", ""), "1207") << "no shop before the OTP is accepted";
    EXPECT_EQ(verify(requested, requested.otp), "0000");
    json created = create();
    ASSERT_EQ(created.value("returnCode", ""), "0000") << created.dump();
    ASSERT_TRUE(created["returnInfo"].is_object());
    const std::string shop_id = created["returnInfo"].value("shopId", "");
    ASSERT_FALSE(shop_id.empty());

    EXPECT_EQ(shop_id_named(standin, agent, kShopName), shop_id);
    json detail = standin.call("shopdetail", {{"shopid", shop_id}}, agent)["returnInfo"][0];
    EXPECT_EQ(detail["shopUserName"], kOwner);
    EXPECT_EQ(detail["shopStatus"], 1);
    EXPECT_EQ(detail["shopDesc"], "");
    EXPECT_EQ(detail["cateId"], "");

    EXPECT_NE(create().value("returnCode", ""), "0000") << "one accepted OTP creates one shop";
    EXPECT_EQ(verify(requested, requested.otp), "1203") << "an OTP that made a shop is spent";
    EXPECT_EQ(standin.call("requestotp", {{"shopname", "อีกร้าน"}, {"mobile", kOwner}}, agent).value("returnCode", ""),
              "1202");
}

TEST_F(RegistrationTest, RefusesAWrongOtpAndVoidsItAfterThreeTries) {
    Requested requested = request_otp(agent);
    const std::string wrong = other_than(requested.otp);
    EXPECT_EQ(verify(requested, wrong), "1204");
    EXPECT_EQ(verify(requested, wrong), "1204");
    // The third wrong try is itself answered 1206, so only the first two see 1204.
    EXPECT_EQ(verify(requested, wrong), "1206");
    EXPECT_EQ(verify(requested, requested.otp), "1206") << "a void OTP stays void";
    EXPECT_EQ(create().value("returnCode", ""), "1207");

    // A number gets one new OTP per minute; without this step the next request would be refused.
    standin.clock().advance(std::chrono::seconds(60));
    Requested again = request_otp(agent);
    EXPECT_EQ(verify(again, again.otp), "0000") << "a new OTP starts afresh";
}

TEST_F(RegistrationTest, AnOtpExpiresAfterFiveMinutes) {
    Requested late = request_otp(agent);
    // 301 seconds is just past the limit, and the second half tries 299. This step also clears the
    // one-a-minute limit for the next request.
    standin.clock().advance(std::chrono::seconds(5 * 60 + 1));
    EXPECT_EQ(verify(late, late.otp), "1205");

    Requested in_time = request_otp(agent);
    standin.clock().advance(std::chrono::seconds(5 * 60 - 1));
    EXPECT_EQ(verify(in_time, in_time.otp), "0000");
}

TEST_F(RegistrationTest, AnAcceptedOtpServesForTenMinutes) {
    Requested requested = request_otp(agent);
    ASSERT_EQ(verify(requested, requested.otp), "0000");
    // The clock is not advanced between request and acceptance, so these 601 seconds count from
    // either.
    standin.clock().advance(std::chrono::seconds(10 * 60 + 1));
    EXPECT_EQ(create().value("returnCode", ""), "1207");
}

TEST_F(RegistrationTest, TheOtpBelongsToItsTransactionReferenceAndAgent) {
    Requested requested = request_otp(agent);
    Session other = standin.sign_in(kSecondMobile, built_in_demo_pins().second);

    EXPECT_EQ(standin.call("verifyotp", {{"ref", "-"}, {"otp", requested.otp}}, agent).value("returnCode", ""), "1203")
        << "the app sends no transaction before an OTP was requested";
    // Only the reference is wrong. The otp member stays empty because verify sends its second
    // argument instead.
    EXPECT_EQ(verify({"ZZZZ", requested.transaction, ""}, requested.otp), "1203");
    EXPECT_EQ(verify(requested, requested.otp, &other), "1203");
    EXPECT_EQ(standin.call("createshop", {{"shopname", kShopName}, {"mobile", kOwner}}, other).value("returnCode", ""),
              "1207");
    // Three verifications were refused with 1203 before this one. Had they counted as wrong tries,
    // the OTP would be void by now and the answer 1206.
    EXPECT_EQ(verify(requested, requested.otp), "0000") << "the refusals above used up none of its tries";
}

TEST_F(RegistrationTest, OnlyAMobileNumberOfTenDigitsFromZeroGetsAnOtpOrAShop) {
    for (const char* mobile : {"1871234567", "087123456", "08712345678", "08712345a7", " 0871234567", "+66871234567"}) {
        EXPECT_EQ(standin.call("requestotp", {{"shopname", kShopName}, {"mobile", mobile}}, agent).value("returnCode", ""),
                  "1201")
            << mobile;
        EXPECT_EQ(create(mobile).value("returnCode", ""), "1201") << mobile;
    }
    EXPECT_EQ(request_otp(agent, "0612345678").otp.size(), 6u) << "any ten digits from 0";
}

}  // namespace
}  // namespace standin::testing

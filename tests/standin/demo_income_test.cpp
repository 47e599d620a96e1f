// The demo agent's income is large enough for every income list of the app to scroll; the
// second agent keeps a small one of their own.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <regex>

namespace standin::testing {
namespace {

using nlohmann::json;

// Adds up the transactions over the days; a day without such a list counts as none.
size_t transactions(const json& days) {
    size_t count = 0;
    for (const auto& day : days) count += day.value("transaction", json::array()).size();
    return count;
}

TEST(DemoIncome, EveryIncomeListOfTheDemoAgentScrolls) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);

    // The part is copied into a json of its own, so it does not depend on how long the reply
    // lives.
    const json periods = standin.call("commissionlist", {}, first)["returnInfo"][0]["commissionDetail"];
    // Two years of months with both ends counted, 24 + 1, newest first.
    ASSERT_EQ(periods.size(), 25u);
    EXPECT_EQ(periods[0].value("periodName", ""), "มีนาคม 2567");
    EXPECT_EQ(periods[24].value("periodName", ""), "มีนาคม 2565");
    // The period is handed back just as the list gave it, the way a client opens a row.
    const json open = standin.call("commissiondetail", {{"period", periods[0]["period"]}}, first);
    ASSERT_EQ(open.value("returnCode", ""), "0000");
    EXPECT_EQ(transactions(open["returnInfo"]), 300u);
    // 300 transactions on 20 days make 15 a day on average, so there are long days as well as
    // many.
    EXPECT_EQ(open["returnInfo"].size(), 20u) << "days";

    const json owing = standin.call("outstandinglist", {}, first)["returnInfo"][0];
    // The total comes as text, not as a number, and must agree with the 40 shops listed below it.
    EXPECT_EQ(owing.value("totalQuantity", ""), "40");
    ASSERT_EQ(owing["shoplist"].size(), 40u);
    const std::string owner = shop_id_named(standin, first, "ข้าวซอยแม่ศรี");
    EXPECT_EQ(standin.call("outstandingbyshop", {{"shopid", owner}}, first)["returnInfo"].size(), 7u);

    const json payments = standin.call("paymentlist", {}, first)["returnInfo"];
    // One fewer than the periods: the newest payment is for February, while the newest period is
    // March.
    ASSERT_EQ(payments.size(), 24u);
    EXPECT_EQ(payments[0].value("paymentPeriod", ""), "กุมภาพันธ์ 2567");
    EXPECT_EQ(payments[0].value("paymentCode", ""), "PAY-6702-0001");
    EXPECT_EQ(payments[0].value("paymentUpdatedate", ""), "05/03/2567 10:30");
}

// The app shows the income tab's amounts as they come, cards and rows alike, so they must come
// written alike: thousands grouped, two decimals.
TEST(DemoIncome, TheSummaryAmountsAreWrittenLikeThePeriodsAmounts) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const json summary = standin.call("commissionlist", {}, first)["returnInfo"][0];
    // One to three digits, then groups of exactly three after commas, then two decimals:
    // "1,234.50" matches, "1234.50" and "1,234.5" do not. A missing field reads as empty and fails
    // too.
    const std::regex written(R"(-?\d{1,3}(,\d{3})*\.\d{2})");
    for (const char* field : {"totalAll", "payAll", "outstandingAll"}) {
        const std::string amount = summary.value(field, "");
        EXPECT_TRUE(std::regex_match(amount, written)) << field << ": " << amount;
        // The shortest amount in the thousands, such as "1,234.50", has 8 characters, while
        // "999.99" has 6.
        EXPECT_GE(amount.size(), 8u) << field << ": the demo agent's sums run into the thousands";
    }
    for (const json& period : summary["commissionDetail"])
        for (const char* field : {"total", "pay", "outstanding"})
            EXPECT_TRUE(std::regex_match(period.value(field, ""), written)) << field << ": " << period.dump();
}

// One entry in each list, against 25, 40 and 24 for the first agent, so the lists must be kept
// apart by who is signed in.
TEST(DemoIncome, TheSecondAgentHasASmallIncomeOfTheirOwn) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session second = standin.sign_in(kSecondMobile, built_in_demo_pins().second);
    EXPECT_EQ(standin.call("commissionlist", {}, second)["returnInfo"][0]["commissionDetail"].size(), 1u);
    EXPECT_EQ(standin.call("outstandinglist", {}, second)["returnInfo"][0]["shoplist"].size(), 1u);
    EXPECT_EQ(standin.call("paymentlist", {}, second)["returnInfo"].size(), 1u);
}

}  // namespace
}  // namespace standin::testing

// Two agents on one stand-in: neither sees nor changes anything of the other's.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <set>

namespace standin::testing {
namespace {

using nlohmann::json;

// Signs in both demo agents on one server and lets each try the other's shops and income. The shop
// ids that this function collects from each agent's own list serve twice: they must not overlap,
// and they are then the foreign ids with which the other agent calls the shop operations. Each
// refusal is checked by its code, and the owner reads the shop again afterwards to see that
// nothing changed.
std::set<std::string> shop_ids(const json& reply) {
    std::set<std::string> ids;
    for (const auto& shop : reply.value("returnInfo", json::array())) ids.insert(shop.value("shopId", ""));
    return ids;
}

TEST(Isolation, AnAgentReachesOnlyTheirOwnShopsAndIncome) {
    TempDir dir;
    RunningStandin standin(dir.path());
    const Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    const Session second = standin.sign_in(kSecondMobile, built_in_demo_pins().second);

    const auto first_shops = shop_ids(standin.call("myshoplist", {}, first));
    const auto second_shops = shop_ids(standin.call("myshoplist", {}, second));
    ASSERT_FALSE(first_shops.empty());
    ASSERT_FALSE(second_shops.empty());
    for (const auto& id : first_shops) EXPECT_EQ(second_shops.count(id), 0u) << id;

    // Runs the same checks in both directions. foreign holds the owner's shops, so they are
    // foreign to the intruder.
    for (const auto& [owner, intruder, foreign] :
         {std::tuple{first, second, first_shops}, std::tuple{second, first, second_shops}}) {
        for (const std::string& shop : foreign) {
            // All six must give 1302. For delalbum this means that ownership is judged before the
            // album entry is looked up, since "1" need not belong to the shop.
            for (const auto& [operation, body] : std::vector<std::pair<std::string, json>>{
                     {"shopdetail", {{"shopid", shop}}},
                     {"editshop", {{"shopid", shop}, {"status", 1}, {"shopname", "ถูกแก้"}}},
                     {"getalbumlist", {{"shopid", shop}}},
                     {"addalbum", {{"shopid", shop}, {"imagename", "avatar_default.png"}}},
                     {"delalbum", {{"shopid", shop}, {"portfolioid", "1"}}},
                     {"outstandingbyshop", {{"shopid", shop}}},
                 }) {
                EXPECT_EQ(standin.call(operation, body, intruder).value("returnCode", ""), "1302")
                    << operation << " of shop " << shop;
            }
            // A refusal code alone would not show that the edit left no trace, so the owner reads
            // the name back.
            EXPECT_NE(standin.call("shopdetail", {{"shopid", shop}}, owner)["returnInfo"][0]["shopName"], "ถูกแก้");
        }
        const json outstanding = standin.call("outstandinglist", {}, intruder);
        for (const auto& shop : outstanding["returnInfo"][0]["shoplist"]) EXPECT_EQ(foreign.count(shop.value("shopId", "")), 0u);
        // The periods come from the owner's list and are asked for by the intruder. This relies on
        // seed data in which the two agents share no period; a shared one would be answered
        // instead of giving 1601.
        const json periods = standin.call("commissionlist", {}, owner);
        for (const auto& period : periods["returnInfo"][0]["commissionDetail"])
            EXPECT_EQ(standin.call("commissiondetail", {{"period", period["period"]}}, intruder).value("returnCode", ""),
                      "1601");
    }
    // What each agent is paid is their own.
    EXPECT_NE(standin.call("paymentlist", {}, first)["returnInfo"], standin.call("paymentlist", {}, second)["returnInfo"]);
}

}  // namespace
}  // namespace standin::testing

// Every operation's main path and its refusals, as one table run against a seeded stand-in:
// the reply code, whether returnInfo is a list or one record, and exactly which fields the
// records carry.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace standin::testing {
namespace {

using nlohmann::json;
using Keys = std::set<std::string>;

// Drives the server's operations from one table and compares each reply with what its row expects.
// A row names the operation, the body, the return code and, for replies with data, the shape of
// returnInfo; the loop sends the row, checks the common envelope and hands the data to
// expect_records. The rows run in order against one server, so a row that changes data can affect
// those after it. Nothing means that the shape of returnInfo is not checked, not that it must be
// empty. A second test sends posts without the right service key and expects the same refusal for
// each.
enum class Info { List, Record, Nothing };

// Rows are filled by position. A row that needs a later member has to give every member before it,
// which is why many carry empty braces for nested and nested_keys. The defaults describe a
// signed-in call whose data is not looked at.
struct Case {
    std::string operation;
    json body;
    std::string code;
    Info info = Info::Nothing;
    // The complete set of fields for each record: one too many fails just as one missing does.
    Keys keys = {};
    // A list inside each record and the fields of its elements.
    std::string nested = {};
    Keys nested_keys = {};
    // Extra checks on the values in returnInfo, run only when the reply code is "0000". It returns
    // void, which the ASSERT macros need in order to be used inside it.
    std::function<void(const json& info)> check = {};
    // Sent without memid/token (the operations that carry none, and refusals about them).
    bool signed_in = true;
};

// Gathers only the top-level names, so nested objects and lists count as one field each.
Keys keys_of(const json& record) {
    Keys keys;
    for (const auto& item : record.items()) keys.insert(item.key());
    return keys;
}

// Checks the container first and the fields after that. An ASSERT here leaves only this function,
// so the loop over the table goes on with the next row.
void expect_records(const Case& c, const json& info) {
    ASSERT_TRUE(c.info == Info::List ? info.is_array() : info.is_object()) << info.dump();
    // A single record is wrapped in a list of one, and the loop below then serves both shapes.
    const json records = c.info == Info::List ? info : json::array({info});
    // Without this an empty list would pass, because the loop would have nothing to compare.
    ASSERT_FALSE(records.empty());
    for (const auto& record : records) {
        EXPECT_EQ(keys_of(record), c.keys) << record.dump();
        if (c.nested.empty()) continue;
        ASSERT_TRUE(record[c.nested].is_array()) << record.dump();
        for (const auto& element : record[c.nested]) EXPECT_EQ(keys_of(element), c.nested_keys) << element.dump();
    }
}

// The members are built in the order they are declared, and each needs the one before it: the
// server its folder, the sessions a running server. They are destroyed in reverse, so the server
// stops before its folder goes. Each test gets a fixture of its own, so changes made by one are
// not seen by the next.
class OperationsTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    Session first = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    Session second = standin.sign_in(kSecondMobile, built_in_demo_pins().second);

    // Takes the first period in the first agent's own commission list, so the table need not hold
    // a fixed month that depends on the seed.
    std::string first_period() {
        return standin.call("commissionlist", {}, first)["returnInfo"][0]["commissionDetail"][0].value("period", "");
    }
    // A period of the other agent; the table asks for it as the first agent and expects 1601.
    std::string second_period() {
        return standin.call("commissionlist", {}, second)["returnInfo"][0]["commissionDetail"][0].value("period", "");
    }
    // Reads the id of the first album entry over the API. The table calls this while it is being
    // built, so the id is one that was there before the addalbum rows run.
    std::string first_album_entry(const std::string& shop) {
        return standin.call("getalbumlist", {{"shopid", shop}}, first)["returnInfo"][0].value("albumId", "");
    }
};

TEST_F(OperationsTest, AnswersEveryOperationAsItsRepliesAreLaidDown) {
    // Shops are found by their seeded names, so the ids are not tied to the order of seeding. The
    // rows below rely on what the seed gives these shops: the first has album pictures and unpaid
    // commission, the second has neither, and the third belongs to the other agent.
    const std::string submitted = shop_id_named(standin, first, "ข้าวซอยแม่ศรี");
    const std::string draft = shop_id_named(standin, first, "ก๋วยเตี๋ยวเรือป้าแดง");
    const std::string others = shop_id_named(standin, second, "ครัวทะเลป่าตอง");
    // An empty id would make dozens of rows fail for the same reason, so the test stops here
    // instead.
    ASSERT_FALSE(submitted.empty());
    ASSERT_FALSE(draft.empty());
    ASSERT_FALSE(others.empty());
    const std::string pin = built_in_demo_pins().first;
    // Shared by the two successful shopdetail rows, one sending the id as text and one as a
    // number; both must give the same fields.
    const Keys shop_record{"shopId", "shopName", "shopDesc", "cateId", "cateName", "shopAddress", "shopProvinceId",
                           "provinceName", "shopSubprovinceId", "subProvinceName", "shopDistrictId", "districtName",
                           "shopZipcode", "shopRoute", "shopOpentime", "shopDiscount", "shopDiscountText",
                           "shopOwnerName", "shopOwnerIdCard", "shopTel", "shopEmail", "shopFacebook", "shopLine",
                           "shopLatitude", "shopLongitude", "shopPict", "shopPictUrl", "shopIdCardPict", "shopStatus",
                           "shopUserName"};

    // The whole table, with the calls inside it, is evaluated before the first row is sent. The
    // order of the rows matters where they change data: the changepassword row that succeeds sets
    // the same PIN again, so the PIN and the session stay usable, and getalbumlist of the draft
    // shop expects 0010 because no row adds a picture to it.
    const std::vector<Case> cases{
        {"memberlogin", {{"username", kFirstMobile}, {"password", pin}, {"app_version", "1.0.10"}, {"osmobile", "ios"},
                         {"deviceid", "d"}}, "0000", Info::List,
         {"memToken", "memId", "need_update", "android_path", "ios_path", "memName"}, {}, {},
         [](const json& info) {
             // This row sends version 1.0.10 and expects no update, while the next sends 1.0.9 and
             // expects one. Comparing as text can't give both: "1.0.10" sorts before "1.0.9", so
             // any limit that marks 1.0.9 as too old would mark 1.0.10 too.
             EXPECT_EQ(info.back()["memName"], "สมชาย ใจดี");
             EXPECT_EQ(info.back()["need_update"], 0);
         }, false},
        {"memberlogin", {{"username", kFirstMobile}, {"password", pin}, {"app_version", "1.0.9"}}, "0000", Info::List,
         {"memToken", "memId", "need_update", "android_path", "ios_path", "memName"}, {}, {},
         [](const json& info) { EXPECT_EQ(info.back()["need_update"], 1); }, false},
        {"memberlogin", {{"username", kFirstMobile}, {"password", "0000"}}, "1101", Info::Nothing, {}, {}, {}, {}, false},
        {"memberlogin", {{"username", "0800000000"}, {"password", pin}}, "1101", Info::Nothing, {}, {}, {}, {}, false},
        {"memberlogin", {{"username", kFirstMobile}}, "1003", Info::Nothing, {}, {}, {}, {}, false},
        {"getmemberinfo", json::object(), "0000", Info::Record, {"memType", "memReferMesg"}},
        {"forgotpassword", {{"mobile", "0800000000"}, {"type", 1}}, "0000", Info::Nothing, {}, {}, {}, {}, false},
        {"forgotpassword", {{"mobile", kFirstMobile}, {"type", 2}}, "1106", Info::Nothing, {}, {}, {}, {}, false},
        {"forgotpassword", {{"mobile", kFirstMobile}, {"type", "one"}}, "1004", Info::Nothing, {}, {}, {}, {}, false},
        {"changepassword", {{"oldpassword", pin}, {"newpassword", pin}}, "0000"},
        {"changepassword", {{"oldpassword", "9999"}, {"newpassword", "1111"}}, "1104"},
        {"changepassword", {{"oldpassword", pin}, {"newpassword", "12"}}, "1105"},
        {"requestotp", {{"shopname", "ร้านใหม่"}, {"mobile", "12345"}}, "1201"},
        {"requestotp", {{"shopname", "ร้านใหม่"}, {"mobile", "0864440004"}}, "1202"},
        {"verifyotp", {{"ref", "-"}, {"otp", "123456"}}, "1203"},
        {"createshop", {{"shopname", "ร้านใหม่"}, {"mobile", "0871234567"}}, "1207"},
        {"myshoplist", json::object(), "0000", Info::List,
         {"shopId", "shopName", "shopPictUrl", "shopPict", "provinceName", "statusName", "shopStatus"}, {}, {},
         [](const json& info) {
             // The set drops repeats, so this asks for each status from 1 to 5 at least once and
             // for no other.
             std::set<int> statuses;
             for (const auto& shop : info) statuses.insert(shop["shopStatus"].get<int>());
             EXPECT_EQ(statuses, (std::set<int>{1, 2, 3, 4, 5}));
         }},
        {"shopdetail", {{"shopid", submitted}}, "0000", Info::List, shop_record, {}, {},
         [](const json& info) {
             // Leaves the lambda early if the list is empty, before info[0] is read.
             ASSERT_EQ(info.size(), 1u);
             EXPECT_EQ(info[0]["shopStatus"], 4);
             EXPECT_EQ(info[0]["cateName"], "ร้านอาหาร");
             EXPECT_EQ(info[0]["provinceName"], "เชียงใหม่");
             EXPECT_EQ(info[0]["subProvinceName"], "เมืองเชียงใหม่");
             EXPECT_EQ(info[0]["districtName"], "ช้างคลาน");
         }},
        {"shopdetail", {{"shopid", std::stoll(submitted)}}, "0000", Info::List, shop_record},
        {"shopdetail", {{"shopid", others}}, "1302"},
        {"shopdetail", {{"shopid", "99999"}}, "1301"},
        {"shopdetail", {{"shopid", "abc"}}, "1004"},
        {"shopdetail", json::object(), "1003"},
        {"editshop", {{"shopid", draft}, {"status", 1}}, "0000"},
        {"editshop", {{"shopid", draft}, {"status", 2}}, "1303"},
        {"editshop", {{"shopid", others}, {"status", 1}, {"shopname", "x"}}, "1302"},
        {"editshop", {{"shopid", draft}, {"status", 1}, {"shoppict", "../standin.sqlite"}}, "1304"},
        {"editshop", {{"shopid", draft}, {"status", 1}, {"username", "0899999999"}}, "1306"},
        {"categorylist", json::object(), "0000", Info::List, {"catId", "cateName"}},
        {"provincelist", json::object(), "0000", Info::List, {"provinceId", "provinceName"}, {}, {},
         [](const json& info) { EXPECT_GE(info.size(), 3u); }},
        {"subprovincelist", {{"provinceid", 50}}, "0000", Info::List, {"subprovinceId", "subprovinceName"}},
        {"subprovincelist", {{"provinceid", "50"}}, "0000", Info::List, {"subprovinceId", "subprovinceName"}},
        {"subprovincelist", {{"provinceid", "9999"}}, "0010"},
        {"subprovincelist", {{"provinceid", json::object()}}, "1004"},
        {"districtlist", {{"subprovinceid", "5001"}}, "0000", Info::List, {"districtId", "districtName"}},
        {"districtlist", json::object(), "1003"},
        {"generatepasswordshop", {{"mobile", "0864440004"}}, "0000", Info::Nothing, {}, {}, {}, {}, false},
        {"generatepasswordshop", {{"mobile", "0861110001"}}, "1305", Info::Nothing, {}, {}, {}, {}, false},
        {"generatepasswordshop", {{"mobile", "0800000000"}}, "1301", Info::Nothing, {}, {}, {}, {}, false},
        {"getalbumlist", {{"shopid", submitted}}, "0000", Info::List, {"albumId", "albumPict", "albumPictUrl"}},
        {"getalbumlist", {{"shopid", draft}}, "0010"},
        {"getalbumlist", {{"shopid", others}}, "1302"},
        {"addalbum", {{"shopid", submitted}, {"imagename", "demo_album_4a.png"}}, "0000"},
        {"addalbum", {{"shopid", submitted}, {"imagename", "pnothere.jpg"}}, "1402"},
        {"addalbum", {{"shopid", submitted}, {"imagename", "../ca.key"}}, "1304"},
        {"addalbum", {{"shopid", others}, {"imagename", "demo_album_4a.png"}}, "1302"},
        {"delalbum", {{"shopid", submitted}, {"portfolioid", first_album_entry(submitted)}}, "0000"},
        {"delalbum", {{"shopid", submitted}, {"portfolioid", "99999"}}, "1401"},
        {"delalbum", {{"shopid", others}, {"portfolioid", "1"}}, "1302"},
        {"commissionlist", json::object(), "0000", Info::List, {"totalAll", "payAll", "outstandingAll", "commissionDetail"},
         "commissionDetail", {"period", "periodName", "total", "pay", "outstanding"},
         [](const json& info) { EXPECT_EQ(info.back()["commissionDetail"].size(), 25u); }},
        {"commissiondetail", {{"period", first_period()}}, "0000", Info::List, {"date", "transaction"}, "transaction",
         {"shopName", "time", "amount", "commission"}},
        {"commissiondetail", {{"period", second_period()}}, "1601"},
        {"outstandinglist", json::object(), "0000", Info::List,
         {"totalQuantity", "totalAmount", "totalCommission", "shoplist"}, "shoplist",
         {"shopId", "shopName", "shopPict", "shopPictUrl", "amount", "commission", "mobile"}},
        {"outstandingbyshop", {{"shopid", submitted}}, "0000", Info::List, {"invoiceCode", "period", "amount"}},
        {"outstandingbyshop", {{"shopid", draft}}, "0010"},
        {"outstandingbyshop", {{"shopid", others}}, "1302"},
        {"paymentlist", json::object(), "0000", Info::List,
         {"paymentPeriod", "paymentCode", "paymentAmount", "paymentVat", "paymentTax", "paymentNet", "paymentNonVat",
          "paymentUpdatedate"}},
        {"myshoplist", {{"token", first.token}}, "1003", Info::Nothing, {}, {}, {}, {}, false},
        {"myshoplist", {{"memid", first.memid}, {"token", "0"}}, "1103", Info::Nothing, {}, {}, {}, {}, false},
        {"myshoplist", {{"memid", second.memid}, {"token", first.token}}, "1103", Info::Nothing, {}, {}, {}, {}, false},
        {"myshoplist", {{"memid", true}, {"token", first.token}}, "1004", Info::Nothing, {}, {}, {}, {}, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation + " " + c.body.dump());
        // Rows with signed_in false go out exactly as written. That is how the last four can leave
        // out memid, send a wrong token, pair one agent's memid with the other's token, or give
        // memid the wrong type.
        const json reply = standin.call(c.operation, c.signed_in ? with_session(c.body, first) : c.body);
        ASSERT_TRUE(reply.is_object()) << reply.dump();
        // Refusals have to carry the same three fields as successes.
        EXPECT_EQ(keys_of(reply), (Keys{"returnCode", "returnMessage", "returnInfo"}));
        EXPECT_EQ(reply.value("returnCode", ""), c.code) << reply.dump();
        EXPECT_FALSE(reply.value("returnMessage", "").empty());
        // The shape is checked only if the code was right. Otherwise a refused call would report
        // wrong fields on top of the failure that explains them.
        if (c.info != Info::Nothing && reply.value("returnCode", "") == c.code) expect_records(c, reply["returnInfo"]);
        if (c.check && reply.value("returnCode", "") == "0000") c.check(reply["returnInfo"]);
    }
}

TEST_F(OperationsTest, RefusesEveryPostWithoutTheRightServiceKey) {
    // The list includes an upload and an operation that does not exist, and both must give 1001
    // too. So the key has to be judged before the operation name or the form of the body.
    for (const std::string operation : {"memberlogin", "myshoplist", "forgotpassword", "uploadpict", "nosuch"}) {
        // No header, a wrong value, the right key behind a scheme word, and the right key with one
        // character added. The last would get through a check that compares only as many
        // characters as the key has.
        for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"Authorization", "wrong"}},
                                                httplib::Headers{{"Authorization", std::string("Bearer ") + kTestKey}},
                                                httplib::Headers{{"Authorization", std::string(kTestKey) + "0"}}}) {
            // The body carries a valid session, so the refusal can only come from the header.
            auto result = standin.post_raw(operation, with_session({}, first).dump(), headers);
            ASSERT_TRUE(result) << operation;
            EXPECT_EQ(json::parse(result->body, nullptr, false).value("returnCode", ""), "1001") << operation;
        }
    }
}

}  // namespace
}  // namespace standin::testing

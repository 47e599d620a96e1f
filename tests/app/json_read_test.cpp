/*
 * Checks that the JSON readers give the same text and the same number for a value, whether the app
 * built it as engine Json or it was decoded into a json::Value. One case table drives the first
 * two tests, first with the bare value and then with that value wrapped in a field, so a new kind
 * of input needs just one new row. The last test reads code, message and failure mark from
 * replies, among them a reply that is not there.
 */
#include "app/api.h"
#include "app/json_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace json = orvani::json;
using engine::Json;

namespace {

// An empty optional means that the reader must give no value. The empty string is therefore text
// but no number, while "0010" keeps its zeros as text and reads as the number 10.
struct Case {
    Json value;
    std::optional<std::string> text;
    std::optional<double> number;
};

// Values as the service sends them: numbers, numbers as text, and what is neither.
const Case kCases[] = {
    {12, "12", 12},
    {-7, "-7", -7},
    {0, "0", 0},
    {12.0, "12", 12},
    {1.5, "1.5", 1.5},
    {-0.25, "-0.25", -0.25},
    {1234567.891, "1234567.891", 1234567.891},
    {Json(4000000000u), "4000000000", 4000000000.0},
    {"12", "12", 12},
    {"1.5", "1.5", 1.5},
    {"-3", "-3", -3},
    {"0010", "0010", 10},
    {"", "", std::nullopt},
    {"abc", "abc", std::nullopt},
    {"12abc", "12abc", std::nullopt},
    {"1.5 บาท", "1.5 บาท", std::nullopt},
    {"nan", "nan", std::nullopt},
    {"inf", "inf", std::nullopt},
    {nullptr, std::nullopt, std::nullopt},
    {true, std::nullopt, std::nullopt},
    {Json::array({1}), std::nullopt, std::nullopt},
    {Json::object(), std::nullopt, std::nullopt},
};

}  // namespace

// The app's own JSON and a decoded reply read alike.
TEST(JsonRead, AValueReadsAsTextAndAsNumber) {
    for (const Case& c : kCases) {
        EXPECT_EQ(json::text(c.value), c.text) << c.value.dump();
        EXPECT_EQ(json::number(c.value), c.number) << c.value.dump();
        const json::Value decoded = json::Value::from(c.value);
        EXPECT_EQ(json::text(decoded), c.text) << "decoded " << c.value.dump();
        EXPECT_EQ(json::number(decoded), c.number) << "decoded " << c.value.dump();
    }
}

TEST(JsonRead, AFieldReadsTheSameWayAndAMissingOrUnusableOneGivesTheFallback) {
    for (const Case& c : kCases) {
        const Json object = {{"v", c.value}};
        const json::Value decoded = json::Value::from(object);
        // value_or mirrors the reader's own rule: "abc" read as a number gives -1, but an empty
        // string is still usable text and gives "" instead of the fallback.
        EXPECT_EQ(json::text(object, "v", "fallback"), c.text.value_or("fallback")) << c.value.dump();
        EXPECT_EQ(json::number(object, "v", -1), c.number.value_or(-1)) << c.value.dump();
        EXPECT_EQ(json::text(decoded, "v", "fallback"), c.text.value_or("fallback")) << "decoded " << c.value.dump();
        EXPECT_EQ(json::number(decoded, "v", -1), c.number.value_or(-1)) << "decoded " << c.value.dump();
    }
    // The array holds an object with the key and the string equals the key, yet neither counts as
    // having the field: the readers look in an object and do not search deeper.
    for (const Json& notThere : {Json::object(), Json(), Json::array({Json{{"v", 1}}}), Json("v")}) {
        const json::Value decoded = json::Value::from(notThere);
        EXPECT_EQ(json::text(notThere, "v", "fallback"), "fallback") << notThere.dump();
        // Without a fallback argument a missing text reads as the empty string.
        EXPECT_EQ(json::text(notThere, "v"), "") << notThere.dump();
        EXPECT_EQ(json::number(notThere, "v", -1), -1) << notThere.dump();
        EXPECT_TRUE(json::field(notThere, "v").is_null()) << notThere.dump();
        EXPECT_EQ(json::text(decoded, "v", "fallback"), "fallback") << "decoded " << notThere.dump();
        EXPECT_EQ(json::number(decoded, "v", -1), -1) << "decoded " << notThere.dump();
        EXPECT_TRUE(json::field(decoded, "v").is_null()) << "decoded " << notThere.dump();
    }
    EXPECT_EQ(json::text(json::Value(), "v", "fallback"), "fallback") << "a default value is null";
}

TEST(JsonRead, TheEnvelopeReadsFromAnyReply) {
    // An empty body stands for no reply at all, which must read like a reply without the fields:
    // code and message "" and no failure.
    struct Envelope { std::optional<Json> body; const char* code; const char* message; bool failTable; };
    // A numeric code comes out as text, so 0 reads as "0" and stays distinct from the "" of a
    // reply without a code.
    for (const auto& e : {Envelope{Json{{"returnCode", "0010"}, {"returnMessage", "ไม่พบข้อมูล"}}, "0010", "ไม่พบข้อมูล", false},
                          Envelope{Json{{"returnCode", 0}, {"returnMessage", 5}}, "0", "5", false},
                          Envelope{Json{{"Status", "fail"}}, "", "", true},
                          Envelope{Json::array(), "", "", false},
                          Envelope{std::nullopt, "", "", false}}) {
        const std::string shown = e.body ? e.body->dump() : "nothing";
        const std::optional<json::Value> reply = e.body ? std::optional(json::Value::from(*e.body)) : std::nullopt;
        EXPECT_EQ(json::returnCode(reply), e.code) << shown;
        EXPECT_EQ(json::returnMessage(reply), e.message) << shown;
        EXPECT_EQ(json::isFailTable(reply), e.failTable) << shown;
    }
    // The app's own failure value has to pass the same check as a decoded {"Status": "fail"}
    // reply.
    EXPECT_TRUE(json::isFailTable(orvani::failTable()));
}

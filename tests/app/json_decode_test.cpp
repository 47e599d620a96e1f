// Decoding a reply body: what every kind of body reads as, and that it is what nlohmann's own
// reader (with the 64-level limit) made of it before, on the fixtures and on damaged copies of
// them; and reading the decoded values where they lie.
#include "app/json_read.h"
#include "app/json_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace {

using engine::Json;
using orvani::json::Value;

// The decoded body as the app's own JSON: what the values read as, kinds of number included.
std::optional<Json> decode(const std::string& body) {
    // Both steps matter: an empty result means the body was refused, while a JSON null decodes to
    // a value that is present and reads as null. The table test relies on telling the two apart.
    const std::optional<Value> value = orvani::json::decode(body);
    if (!value) return std::nullopt;
    return value->toJson();
}

// What nlohmann's own reader makes of a body, refused deeper than 64 levels.
int depthOf(const Json& value) {
    // A text, number, true, false or null adds no level; a list or object counts one more than its
    // deepest member. So 3 is 0, [] is 1 and [[],4] is 2.
    if (!value.is_structured()) return 0;
    int deepest = 0;
    for (const Json& item : value) deepest = std::max(deepest, depthOf(item));
    return deepest + 1;
}

// The yardstick for decode(): the same optional result, so a test can compare refusals as well as
// values.
std::optional<Json> readByNlohmann(const std::string& body) {
    // With no callback and exceptions turned off, invalid JSON comes back as a discarded value
    // instead of being thrown. The depth is measured after the whole body has been parsed.
    Json value = Json::parse(body, nullptr, false);
    if (value.is_discarded() || depthOf(value) > orvani::json::kMaxDepth) return std::nullopt;
    return value;
}

// Whether two values have the same kinds of value throughout (an unsigned 12 and a signed 12
// are equal values of different kinds).
bool sameKinds(const Json& a, const Json& b) {
    // Equality in nlohmann's library compares numbers across kinds, so the kind has to be compared
    // on its own.
    if (a.type() != b.type()) return false;
    // With both ends given for each list, std::equal also reports lists of different lengths as
    // unequal instead of reading past the shorter one.
    if (a.is_array())
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameKinds);
    // The members are walked in step, so at each position the keys must match before the values
    // are compared.
    if (a.is_object())
        return std::equal(a.items().begin(), a.items().end(), b.items().begin(), b.items().end(),
                          [](const auto& x, const auto& y) { return x.key() == y.key() && sameKinds(x.value(), y.value()); });
    // Two scalars of one kind pass here even if they differ, such as 1u and 2u. This check
    // therefore adds to == and does not replace it.
    return true;
}

// `depth` levels of lists or objects, the innermost empty or holding `innermost`.
std::string nested(int depth, char open, char close, const std::string& innermost = "") {
    std::string inner = open == '{' ? "{\"a\":" : "[";
    std::string body;
    for (int i = 1; i < depth; ++i) body += inner;
    body += innermost.empty() ? std::string(1, open) + close : inner + innermost + close;
    for (int i = 1; i < depth; ++i) body += close;
    return body;
}

// The records differ on purpose: shopId is a text in one and a number in the others, and
// shopStatus is a number, a text and a boolean in turn. The raw literals leave \" and \n as
// escapes for the decoder to resolve. Other tests pick records by position, so keep their order.
const std::string kShops =
    R"({"returnCode":"0000","returnMessage":"สำเร็จ","returnInfo":[)"
    R"({"shopId":"31","shopName":"ร้านกาแฟบ้านสวน","shopStatus":4,"provinceName":"เชียงใหม่"},)"
    R"({"shopId":12,"shopName":"มินิมาร์ท \"หน้าปากซอย\"\n","shopStatus":"2","lat":13.7563,"lon":-100.5e-1},)"
    R"({"shopId":7,"shopName":null,"shopStatus":true,"tags":[],"owner":{}}]})";

// An empty `expected` means that the body must be refused; `what` names the row in a failure
// message.
struct Case {
    const char* what;
    std::string body;
    std::optional<Json> expected;
};

TEST(JsonDecode, EveryKindOfBodyReadsAsTheTableSays) {
    const auto none = std::nullopt;
    const std::vector<Case> cases = {
        // Replies of every shape.
        {"a list of records", kShops, Json::parse(kShops)},
        {"a lone record", R"({"returnCode":"0000","returnInfo":{"memType":"1"}})",
         Json{{"returnCode", "0000"}, {"returnInfo", {{"memType", "1"}}}}},
        {"an empty object", "{}", Json::object()},
        {"a list at the top", "[1,\"a\",null]", Json::array({1u, "a", nullptr})},
        {"a lone number", "12", Json(12u)},
        {"a lone text", "\"0000\"", Json("0000")},
        {"a lone null", "null", Json(nullptr)},
        {"true and false", "[true,false]", Json::array({true, false})},
        // Numbers, and numbers as text, which stay text.
        {"numbers as text stay text", R"({"shopStatus":"4","amount":"1,250.50"})",
         Json{{"shopStatus", "4"}, {"amount", "1,250.50"}}},
        {"a negative integer", "-12", Json(-12)},
        {"the largest unsigned integer", "18446744073709551615", Json(18446744073709551615u)},
        {"one more is a float", "18446744073709551616", Json(18446744073709551616.0)},
        {"the smallest signed integer", "-9223372036854775808", Json(INT64_MIN)},
        {"one less is a float", "-9223372036854775809", Json(-9223372036854775809.0)},
        {"thirty digits are a float", "[123456789012345678901234567890]", Json::array({1.2345678901234568e29})},
        {"a fraction", "[0.1,-1.5e-3,1E2,1.0]", Json::array({0.1, -0.0015, 100.0, 1.0})},
        {"-0 is 0, unsigned as 0 is (nlohmann's reader made it signed)", "-0", Json(0u)},
        {"-0.0 keeps its sign", "-0.0", Json(-0.0)},
        {"too small is 0", "1e-400", Json(0.0)},
        {"too large is no JSON", "1e400", none},
        {"a leading zero", "[01]", none},
        {"a bare minus", "[-]", none},
        {"a bare point", "[1.]", none},
        {"a plus", "[+1]", none},
        {"not a number", "[NaN]", none},
        // Unicode.
        {"Thai as it is", "\"ร้านค้าของฉัน\"", Json("ร้านค้าของฉัน")},
        {"Thai escaped", R"("\u0e23\u0e49\u0e32\u0e19")", Json("ร้าน")},
        {"a surrogate pair", R"("\ud83d\ude00")", Json("😀")},
        {"a lone high surrogate", R"("\ud83d")", none},
        {"a lone low surrogate", R"("\ude00")", none},
        {"an escaped NUL", R"("a\u0000b")", Json(std::string("a\0b", 3))},
        {"escapes", R"("\"\\\/\b\f\n\r\t")", Json("\"\\/\b\f\n\r\t")},
        {"an unknown escape", R"("\x")", none},
        {"a raw tab in a text", "\"a\tb\"", none},
        {"a byte that is no UTF-8", "\"\xff\"", none},
        {"a broken UTF-8 sequence", "\"\xc3\x28\"", none},
        // Invalid JSON.
        {"nothing", "", none},
        {"only spaces", " \n\t ", none},
        {"a trailing comma in a list", "[1,]", none},
        {"a trailing comma in an object", R"({"a":1,})", none},
        {"no comma", "[1 2]", none},
        {"no colon", R"({"a" 1})", none},
        {"a key that is no text", "{1:2}", none},
        {"single quotes", "{'a':1}", none},
        {"a misspelt null", "[nul]", none},
        {"a second value", "{} {}", none},
        {"a closing bracket too many", "[1]]", none},
        {"HTML from a proxy", "<html><body>502 Bad Gateway</body></html>", none},
        {"a NUL after the value", std::string("{}\0", 3), none},
        // Truncated.
        {"cut in a text", R"({"returnCode":"00)", none},
        {"cut after a key", R"({"returnCode")", none},
        {"cut in a list", R"({"returnInfo":[{"a":1},)", none},
        {"cut in an escape", R"(["\u0e2)", none},
        // Depth.
        {"64 levels of lists", nested(64, '[', ']'), Json::parse(nested(64, '[', ']'))},
        {"65 levels of lists", nested(65, '[', ']'), none},
        {"64 levels of objects", nested(64, '{', '}'), Json::parse(nested(64, '{', '}'))},
        {"65 levels of objects", nested(65, '{', '}'), none},
        {"64 levels of lists, a number innermost", nested(64, '[', ']', "1"), Json::parse(nested(64, '[', ']', "1"))},
        {"65 levels of lists, a number innermost", nested(65, '[', ']', "1"), none},
        {"64 levels of objects, a text innermost", nested(64, '{', '}', "\"x\""),
         Json::parse(nested(64, '{', '}', "\"x\""))},
        {"65 levels of objects, a text innermost", nested(65, '{', '}', "\"x\""), none},
        {"64 levels, an empty object innermost", nested(63, '[', ']', "{}"), Json::parse(nested(63, '[', ']', "{}"))},
        {"65 levels, an empty object innermost", nested(64, '[', ']', "{}"), none},
        {"50,000 levels", nested(50'000, '[', ']'), none},
        // Byte order mark and white space.
        {"a byte order mark", "\xEF\xBB\xBF{\"a\":1}", Json{{"a", 1u}}},
        {"only a byte order mark", "\xEF\xBB\xBF", none},
        {"a byte order mark after a space", " \xEF\xBB\xBF{}", none},
        {"white space around", " \r\n\t{ \"a\" : [ 1 , 2 ] } \n", Json{{"a", {1u, 2u}}}},
        // Repeated keys: the last wins.
        {"a repeated key", R"({"returnCode":"9001","returnCode":"0000"})", Json{{"returnCode", "0000"}}},
    };
    for (const Case& c : cases) {
        const auto decoded = decode(c.body);
        ASSERT_EQ(decoded.has_value(), c.expected.has_value()) << c.what << ": " << (decoded ? decoded->dump() : "");
        if (!decoded) continue;
        EXPECT_EQ(*decoded, *c.expected) << c.what;
        EXPECT_EQ(decoded->dump(), c.expected->dump()) << c.what;
        EXPECT_TRUE(sameKinds(*decoded, *c.expected)) << c.what;
    }
}

TEST(JsonDecode, TheSpareRoomOfTheBodyChangesNothing) {
    // Without room the body is copied; with room, read where it is.
    for (const std::size_t room : {0, 1, 63, 64, 4096}) {
        // A new string each round, so that capacity gained in one round does not carry over to the
        // next.
        std::string body;
        // Reserved before the copy, which then fits without a new allocation. The string may take
        // more than was asked for, so `room` is the least there is, not the exact amount.
        body.reserve(kShops.size() + room);
        body = kShops;
        EXPECT_EQ(decode(body), Json::parse(kShops)) << room;
        // Six more characters follow the closing brace. In the larger rooms they land in the spare
        // space of the same buffer, so this also checks that a second decode goes by the string's
        // present length.
        body.append(R"(,"x":1)");
        EXPECT_FALSE(decode(body)) << room << ": a value after the object";
    }
}

// A copy of `body` with a few bytes changed, added, removed or the rest cut off.
std::string damaged(std::string body, std::mt19937& random) {
    // Mostly characters that JSON itself uses, so that many edits give something close to JSON
    // instead of plain noise. A hex escape takes in every hex digit after it: a digit or a letter
    // from a to f placed straight after one would change that byte.
    static const std::string bytes = "{}[],:\"\\0123456789-+.eEtrufalsn \t\n\xEF\xBB\xBF\xC3\x28\xE0\xB9\x84u";
    const int edits = 1 + static_cast<int>(random() % 4);
    // One edit may empty the body, by cutting at 0 or erasing its last character. The loop then
    // ends, as the next `random() % body.size()` would divide by zero.
    for (int k = 0; k < edits && !body.empty(); ++k) {
        const std::size_t at = random() % body.size();
        // Drawn even when the edit turns out to be an erasure or a cut. The number and order of
        // the draws decide all later copies, so changing them changes what the test covers.
        const char byte = bytes[random() % bytes.size()];
        switch (random() % 4) {
            case 0: body[at] = byte; break;
            case 1: body.insert(at, 1, byte); break;
            case 2: body.erase(at, 1); break;
            // Keeps the first `at` characters, so at least one is lost.
            default: body.resize(at); break;
        }
    }
    return body;
}

// The fixtures must all decode to what readByNlohmann() gives. Then 10,000 damaged copies must be
// accepted or refused alike by both readers and, where accepted, print the same.
TEST(JsonDecode, GivesWhatNlohmannsReaderGaveOnTheFixturesAndOnDamagedCopies) {
    std::vector<std::string> fixtures = {
        kShops,
        R"({"returnCode":"0000","returnInfo":[{"memToken":"t","memId":77,"need_update":0,"memName":"สมชาย"}]})",
        R"({"returnCode":"0010","returnMessage":"ไม่พบข้อมูล"})",
        R"([1,-2,3.25,1e5,-0.0,18446744073709551615,-9223372036854775808,"\u0e44\ud83d\ude00\\\/\b",[[[[{}]]]]])",
        R"({"a":{"b":{"c":[1,{"d":"e"}]}},"a":2,"":""})",
    };
    Json many = Json::array();
    // Odd shops get their id as text and even ones as a number: shop 1 has "1", shop 2 has 2.
    for (int i = 0; i < 1000; ++i)
        many.push_back({{"shopId", i % 2 ? Json(std::to_string(i)) : Json(i)}, {"shopName", "ร้านที่ " + std::to_string(i)}});
    // Has to stay the last fixture: the damaging loop below leaves out the last one, so this long
    // body is only read whole.
    fixtures.push_back(Json{{"returnCode", "0000"}, {"returnInfo", many}}.dump());

    for (const std::string& fixture : fixtures) {
        const auto decoded = decode(fixture);
        ASSERT_TRUE(decoded) << fixture;
        // The right side is an optional, and an empty one equals no value, so a fixture that
        // nlohmann's reader refused would fail here too.
        EXPECT_EQ(*decoded, readByNlohmann(fixture)) << fixture;
    }
    // The seed is fixed and std::mt19937 gives the same sequence everywhere, so a failing copy
    // comes up again on the next run.
    std::mt19937 random(20240611);
    int valid = 0;
    for (int i = 0; i < 10'000; ++i) {
        // With six fixtures the index runs over the first five, which makes 2,000 damaged copies
        // of each.
        const std::string body = damaged(fixtures[static_cast<std::size_t>(i) % (fixtures.size() - 1)], random);
        const auto expected = readByNlohmann(body);
        const auto decoded = decode(body);
        valid += expected.has_value();
        ASSERT_EQ(decoded.has_value(), expected.has_value()) << body;
        if (expected) {
            // Compared as text because the two readers differ on purpose for -0: one makes it
            // unsigned and the other signed, yet both print 0.
            ASSERT_EQ(decoded->dump(), expected->dump()) << body;
        }
    }
    // Guards the test itself: if nearly every copy were refused by both readers, the comparison of
    // values above would hardly run.
    EXPECT_GT(valid, 100) << "some damaged copies are still JSON";
}

}  // namespace

namespace {

// Turns a list into plain Json elements by way of its iterators, so one EXPECT_EQ can check order,
// count and content together.
std::vector<Json> kindsAndValues(const Value& list) {
    std::vector<Json> seen;
    for (const Value item : list) seen.push_back(item.toJson());
    return seen;
}

}  // namespace

TEST(JsonValue, ReadsTheDecodedReplyWhereItLies) {
    const std::string body = R"({"returnInfo":[{"a":"1","a":2,"n":null},3,"x",{"b":[]}],"returnCode":"0000"})";
    const std::optional<Value> reply = orvani::json::decode(body);
    ASSERT_TRUE(reply);
    const Value info = orvani::json::field(*reply, "returnInfo");
    ASSERT_TRUE(info.is_array());
    EXPECT_EQ(info.size(), 4u);
    EXPECT_EQ(kindsAndValues(info), (std::vector<Json>{Json{{"a", 2u}, {"n", nullptr}}, 3u, "x", Json{{"b", Json::array()}}}));

    const Value first = info.front();
    // The number 2 is read as the text "2", so text() serves numbers as well as texts.
    EXPECT_EQ(orvani::json::text(first, "a"), "2") << "of a repeated key the last wins";
    EXPECT_TRUE(first.contains("n")) << "a field whose value is null is there";
    EXPECT_TRUE(orvani::json::field(first, "n").is_null());
    EXPECT_FALSE(first.contains("b"));
    EXPECT_TRUE(info.back().is_object());
    EXPECT_TRUE(orvani::json::field(info.back(), "b").is_array());
    EXPECT_TRUE(orvani::json::field(info.back(), "b").empty());
    EXPECT_TRUE(orvani::json::field(info.back(), "b").front().is_null()) << "an empty list has no first";
    EXPECT_TRUE(orvani::json::field(info.back(), "b").back().is_null());

    // Only a list has elements.
    for (const Value& noList : {*reply, orvani::json::field(*reply, "returnCode"), orvani::json::field(first, "n"), Value()}) {
        EXPECT_EQ(noList.size(), 0u) << noList.toJson().dump();
        EXPECT_TRUE(noList.begin() == noList.end()) << noList.toJson().dump();
        EXPECT_TRUE(noList.front().is_null()) << noList.toJson().dump();
    }
    EXPECT_FALSE(info.contains("a")) << "a list has no fields";
}

TEST(JsonValue, AValueKeepsItsReplyReadableAfterTheReplyIsGone) {
    Value record;
    std::vector<Value> records;
    {
        // The optional lives only in this inner block. What was copied into `records` and `record`
        // must keep the decoded reply alive after it.
        std::optional<Value> reply = orvani::json::decode(kShops);
        ASSERT_TRUE(reply);
        for (Value shop : orvani::json::field(*reply, "returnInfo")) records.push_back(shop);
        record = records.at(1);
    }
    EXPECT_EQ(orvani::json::text(record, "shopName"), "มินิมาร์ท \"หน้าปากซอย\"\n");
    // In this record shopStatus is the text "2", so number() is also shown to read digits held as
    // text.
    EXPECT_EQ(orvani::json::number(record, "shopStatus", 0), 2);
    EXPECT_EQ(records.at(0).toJson(), Json::parse(kShops)["returnInfo"][0]);
}

TEST(JsonValue, AValueMadeFromTheAppsOwnJsonReadsAsItsDecodedText) {
    // The inner braces make returnInfo a list holding one object, which is why front() finds a
    // record in it below.
    const Json built = {{"returnCode", "0000"}, {"returnInfo", {{{"shopId", 7}, {"amount", 12.5}}}}};
    const Value value = Value::from(built);
    // The 7 is signed in `built` but unsigned once its text has been parsed; == takes them as
    // equal, so kinds are left unchecked here.
    EXPECT_EQ(value.toJson(), Json::parse(built.dump()));
    EXPECT_EQ(orvani::json::text(value.front(), "shopId"), "") << "an object is no list";
    EXPECT_EQ(orvani::json::text(orvani::json::field(value, "returnInfo").front(), "amount"), "12.5");
    // from() returns a plain Value, not an optional, so a refusal shows as null. A caller cannot
    // tell it from a real JSON null by the result alone.
    EXPECT_TRUE(Value::from(Json::parse(nested(65, '[', ']'))).is_null()) << "deeper than the limit";
}

namespace {

// A list reply of `count` shops named "<tag> 0", "<tag> 1", ...
std::string shopsNamed(const std::string& tag, int count) {
    // The tag goes into the JSON unescaped, so it must hold no quote, backslash or control
    // character. shopId equals the shop's index, and a count of 0 gives an empty list.
    std::string body = R"({"returnCode":"0000","returnInfo":[)";
    for (int i = 0; i < count; ++i)
        body += std::string(i ? "," : "") + R"({"shopName":")" + tag + " " + std::to_string(i) + R"(","shopId":)" + std::to_string(i) + "}";
    return body + "]}";
}

// The names of a decoded list reply's shops, in order.
std::vector<std::string> namesIn(const Value& reply) {
    std::vector<std::string> names;
    for (const Value shop : orvani::json::field(reply, "returnInfo")) names.push_back(orvani::json::text(shop, "shopName"));
    return names;
}

// Repeats the naming in shopsNamed(), tag, space and index, so the two have to change together.
std::vector<std::string> expectedNames(const std::string& tag, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(tag + " " + std::to_string(i));
    return names;
}

}  // namespace

// A thread reads every reply with the same parser: what a value reads must stay its own reply's
// whatever the parser reads after it, a longer reply, a broken one or one of the same size.
TEST(JsonDecode, AValueKeepsReadingItsOwnReplyWhateverTheThreadDecodesNext) {
    // The body is a temporary that is gone after this statement, so the value cannot lean on the
    // caller's string.
    const std::optional<Value> first = orvani::json::decode(shopsNamed("first", 3));
    ASSERT_TRUE(first);
    const Value firstShop = orvani::json::field(*first, "returnInfo").front();

    // "other" has as many letters as "first", which makes both bodies equally long. Tags of
    // different lengths would lose the case of a reply of the same size.
    const std::optional<Value> same = orvani::json::decode(shopsNamed("other", 3));
    EXPECT_FALSE(orvani::json::decode(R"({"returnInfo":[{"shopName":"broken")"));
    // Over 4 MB: read into buffers that take large pages.
    const std::string longerBody = shopsNamed("longer", 120000);
    // Makes sure the body really passes 4 MB (4,194,304 bytes), should the record text in
    // shopsNamed() ever get shorter.
    ASSERT_GT(longerBody.size(), 4u << 20);
    const std::optional<Value> longer = orvani::json::decode(longerBody);
    const std::optional<Value> after = orvani::json::decode(shopsNamed("after", 2));
    ASSERT_TRUE(same && longer && after);

    // Nothing is read back until all the decoding is done, so a buffer reused too early would show
    // up as another reply's names.
    EXPECT_EQ(namesIn(*first), expectedNames("first", 3));
    EXPECT_EQ(orvani::json::text(firstShop, "shopName"), "first 0");
    EXPECT_EQ(namesIn(*same), expectedNames("other", 3));
    EXPECT_EQ(namesIn(*longer), expectedNames("longer", 120000));
    EXPECT_EQ(namesIn(*after), expectedNames("after", 2));
}

namespace {

// Two threads ("a" and "b") each decoding `rounds` list replies at once, of `shopsIn(round)`
// shops, through `decoded`: how many replies each read wrong.
std::pair<int, int> wrongOnTwoThreads(int rounds, const std::function<int(int)>& shopsIn,
                                      const std::function<std::optional<Value>(const std::string&)>& decoded) {
    const auto decodeMany = [&](const std::string& tag, int& wrong) {
        for (int round = 0; round < rounds; ++round) {
            const int count = shopsIn(round);
            const std::optional<Value> reply = decoded(shopsNamed(tag, count));
            if (!reply || namesIn(*reply) != expectedNames(tag, count)) ++wrong;
        }
    };
    int wrongA = 0, wrongB = 0;
    std::thread a(decodeMany, "a", std::ref(wrongA));
    std::thread b(decodeMany, "b", std::ref(wrongB));
    a.join();
    b.join();
    return {wrongA, wrongB};
}

}  // namespace

// Each transfer thread has its parser: two threads decoding at once never mix their replies.
TEST(JsonDecode, TwoThreadsDecodingAtOnceEachReadTheirOwnReplies) {
    const auto [wrongA, wrongB] = wrongOnTwoThreads(
        200, [](int round) { return 1 + round % 40; }, [](const std::string& body) { return orvani::json::decode(body); });
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

namespace {

// A body announced piece by piece as the network collects it, then decoded once it is all in.
std::optional<Value> decodeAsItComesIn(const std::string& body) {
    for (std::size_t bytes = 16 * 1024; bytes < body.size(); bytes += 16 * 1024) orvani::json::expectBody(bytes);
    orvani::json::expectBody(body.size());
    return orvani::json::decode(body);
}

// Until the decoder's own thread has done what it was asked (a few seconds at most).
void untilThePoolIsIdle() {
    auto& pool = orvani::json::detail::DecoderPool::shared();
    for (int i = 0; i < 5000 && !pool.idle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pool.idle());
}

}  // namespace

// Long replies are read into memory that the decoder keeps and touches ahead of them (writing
// into it): whatever reads it next, a value keeps its own reply, also while the memory of an
// earlier reply comes back and is prepared for the next one.
TEST(JsonDecode, LongRepliesReadTheirOwnWhileTheDecodersMemoryIsPreparedAndReused) {
    const int shops = 60000;  // about 2 MB
    const std::string firstBody = shopsNamed("first", shops);
    ASSERT_GT(firstBody.size(), orvani::json::detail::kPooledFrom);
    std::optional<Value> first = decodeAsItComesIn(firstBody);
    ASSERT_TRUE(first);

    // While the first is still read, the next is prepared in fresh memory, and comes in whole
    // before the preparation is done.
    const std::optional<Value> second = decodeAsItComesIn(shopsNamed("second", shops * 2));
    // Broken, announced and prepared for in full: its memory goes back untouched by a reply.
    std::string brokenBody = shopsNamed("broken", shops);
    brokenBody.pop_back();
    for (std::size_t bytes = 16 * 1024; bytes < brokenBody.size(); bytes += 16 * 1024) orvani::json::expectBody(bytes);
    untilThePoolIsIdle();
    EXPECT_FALSE(orvani::json::decode(brokenBody));
    ASSERT_TRUE(second);
    EXPECT_EQ(namesIn(*first), expectedNames("first", shops));
    EXPECT_EQ(namesIn(*second), expectedNames("second", shops * 2));

    // The first reply's memory comes back and is prepared (written into) for the next long one,
    // shorter than the first, so that the first's strings lie past its end.
    first.reset();
    for (std::size_t bytes = 16 * 1024; bytes < 1500 * 1024; bytes += 16 * 1024) orvani::json::expectBody(bytes);
    untilThePoolIsIdle();
    const std::optional<Value> third = orvani::json::decode(shopsNamed("third", shops / 2));
    const std::optional<Value> unannounced = orvani::json::decode(shopsNamed("unannounced", shops));
    ASSERT_TRUE(third && unannounced);
    EXPECT_EQ(namesIn(*second), expectedNames("second", shops * 2));
    EXPECT_EQ(namesIn(*third), expectedNames("third", shops / 2));
    EXPECT_EQ(namesIn(*unannounced), expectedNames("unannounced", shops));
}

// A reply that is all in while the decoder's thread still prepares its memory for a much longer
// one (another transfer's, still coming in) takes that memory: the preparation stops, and what
// it would have written later lands nowhere in the reply.
TEST(JsonDecode, AReplyThatIsInWhileMemoryIsPreparedForALongerOneReadsItsOwn) {
    untilThePoolIsIdle();
    for (std::size_t bytes = 1 << 20; bytes <= (30u << 20); bytes += 1 << 20) orvani::json::expectBody(bytes);
    const std::optional<Value> reply = orvani::json::decode(shopsNamed("short", 40000));
    untilThePoolIsIdle();
    ASSERT_TRUE(reply);
    EXPECT_EQ(namesIn(*reply), expectedNames("short", 40000));
}

// A request for a list that may be long has the decoder prepare its memory before the first byte
// of the reply, as much as the last long list used (at the very first, a guess); a list that
// turns out short gives that memory back, and the next request prepares nothing until a long
// list has come again. A reply that never came gives it back too, but leaves the next request's
// preparation as it was. Replies still held read their own throughout.
TEST(JsonDecode, AListAskedForIsPreparedForAndAShortOneGivesTheMemoryBack) {
    using orvani::json::detail::DecoderPool;
    auto& pool = DecoderPool::shared();
    const auto keeps = [&] {
        const auto kept = pool.kept();
        return kept.tape + kept.strings + kept.indexes;
    };
    const int shops = 60000;  // about 2 MB
    const std::string body = shopsNamed("asked", shops);
    orvani::json::longReplyCame(body.size());
    untilThePoolIsIdle();

    orvani::json::expectLongReply();
    untilThePoolIsIdle();
    // As much as a reply of the last list's length uses: its tape and its strings at least.
    EXPECT_GT(keeps(), body.size() * 3 / 2);
    std::optional<Value> held = orvani::json::decode(body);
    orvani::json::longReplyCame(body.size());
    ASSERT_TRUE(held);

    // The held reply keeps its memory; the next request has fresh memory prepared.
    orvani::json::expectLongReply();
    untilThePoolIsIdle();
    EXPECT_GT(keeps(), body.size() * 3 / 2);
    // The reply never came: the memory goes, the next request prepares again.
    orvani::json::longReplyCame(0);
    untilThePoolIsIdle();
    EXPECT_EQ(keeps(), 0u);
    orvani::json::expectLongReply();
    untilThePoolIsIdle();
    EXPECT_GT(keeps(), body.size() * 3 / 2);

    // A short list: the memory goes, and the next request prepares nothing.
    const std::optional<Value> shortList = orvani::json::decode(shopsNamed("short", 3));
    orvani::json::longReplyCame(4000);
    untilThePoolIsIdle();
    EXPECT_EQ(keeps(), 0u);
    orvani::json::expectLongReply();
    untilThePoolIsIdle();
    EXPECT_EQ(keeps(), 0u);
    ASSERT_TRUE(shortList);
    EXPECT_EQ(namesIn(*shortList), expectedNames("short", 3));
    EXPECT_EQ(namesIn(*held), expectedNames("asked", shops));

    // A long list again: its memory is kept once its values go, for the next request.
    held.reset();
    EXPECT_EQ(namesIn(*orvani::json::decode(shopsNamed("again", shops))), expectedNames("again", shops));
    orvani::json::longReplyCame(body.size());
    untilThePoolIsIdle();
    EXPECT_GT(keeps(), body.size() * 3 / 2);

    // Prepared for a list far longer than the one that comes: what that one did not use goes
    // back, but for a step of preparation in each buffer.
    constexpr std::size_t kStep = 2 << 20;
    orvani::json::longReplyCame(orvani::json::detail::kFirstLongGuess);
    orvani::json::expectLongReply();
    untilThePoolIsIdle();
    EXPECT_GT(keeps(), orvani::json::detail::kFirstLongGuess);
    EXPECT_EQ(namesIn(*orvani::json::decode(shopsNamed("shorter", shops))), expectedNames("shorter", shops));
    untilThePoolIsIdle();
    EXPECT_GT(keeps(), body.size() * 3 / 2);
    EXPECT_LT(keeps(), body.size() * 4 + 3 * kStep);
}

// A long reply is read with the pool's parser, and held to the same nesting limit as a short one.
TEST(JsonDecode, ALongReplyIsHeldToTheSameNestingLimit) {
    const std::string padding = "\"" + std::string(orvani::json::detail::kPooledFrom, 'x') + "\"";
    for (const bool long_ : {false, true}) {
        const std::string pad = long_ ? padding : "\"x\"";
        // In a list of its own: one level more.
        EXPECT_TRUE(decode("[" + pad + "," + nested(63, '[', ']', "1") + "]")) << long_;
        EXPECT_TRUE(decode("[" + pad + "," + nested(63, '{', '}', "\"x\"") + "]")) << long_;
        EXPECT_FALSE(decode("[" + pad + "," + nested(64, '[', ']', "1") + "]")) << long_;
        EXPECT_FALSE(decode("[" + pad + "," + nested(64, '[', ']') + "]")) << long_;
    }
}

// Two transfers bringing long replies at once share the one pool: neither reads the other's.
TEST(JsonDecode, TwoLongRepliesComingInAtOnceEachReadTheirOwn) {
    const auto [wrongA, wrongB] = wrongOnTwoThreads(6, [](int round) { return 40000 + 9000 * round; }, decodeAsItComesIn);
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

namespace {

// The shop names of a list's records, in order ("?" for a record without one).
std::vector<std::string> namesOf(const orvani::json::Records& records) {
    // Reads by index, where namesIn() uses the iterators of a Value. The fallback "?" keeps a
    // place for a record without a name, so the number of names equals the number of records.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < records.size(); ++i) names.push_back(orvani::json::text(records[i], "shopName", "?"));
    return names;
}

}  // namespace

// A list's records are its objects, whether found while the reply was decoded (the reply's own
// fields, the reply itself) or when asked for (a list inside a record).
TEST(JsonRecords, AreTheObjectsOfTheListWhereverItLies) {
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> names;
    };
    // Seven elements, of which three are objects: the two named shops and {}, which shows up as
    // "?". The number, text, null and empty list must be left out.
    const std::string mixed = R"([{"shopName":"a"},3,"x",null,[],{"shopName":"b"},{}])";
    for (const Case& c : {
             Case{"a field of the reply", R"({"returnInfo":)" + mixed + "}", {"a", "b", "?"}},
             Case{"a record holding a list", R"({"returnInfo":{"list":)" + mixed + "}}", {"?"}},
             Case{"the last of a repeated field", R"({"returnInfo":[{"shopName":"old"}],"returnInfo":)" + mixed + "}", {"a", "b", "?"}},
             Case{"a lone record", R"({"returnInfo":{"shopName":"one"}})", {"one"}},
             Case{"a text", R"({"returnInfo":"shops"})", {}},
             Case{"a number", R"({"returnInfo":3})", {}},
             Case{"nothing", R"({"returnCode":"0000"})", {}},
             Case{"an empty list", R"({"returnInfo":[]})", {}},
         }) {
        const std::optional<Value> reply = orvani::json::decode(c.body);
        ASSERT_TRUE(reply) << c.what;
        // A lone object counts as a list of one record, and a list inside it is not searched:
        // {"list":[...]} gives a single "?". A text, a number or a missing field gives no records.
        const orvani::json::Records records = orvani::json::records(orvani::json::field(*reply, "returnInfo"));
        EXPECT_EQ(namesOf(records), c.names) << c.what;
        EXPECT_EQ(records.empty(), c.names.empty()) << c.what;
        // An index equal to the size gives a null value, so reading one past the last record is
        // defined here.
        EXPECT_TRUE(records[records.size()].is_null()) << c.what << ": past the end";
    }

    const std::optional<Value> top = orvani::json::decode(mixed);
    ASSERT_TRUE(top);
    EXPECT_EQ(namesOf(orvani::json::records(*top)), (std::vector<std::string>{"a", "b", "?"})) << "the reply itself";
    const std::optional<Value> inner = orvani::json::decode(R"({"returnInfo":[{"days":)" + mixed + "}]}");
    ASSERT_TRUE(inner);
    const Value day = orvani::json::field(orvani::json::field(*inner, "returnInfo").front(), "days");
    EXPECT_EQ(namesOf(orvani::json::records(day)), (std::vector<std::string>{"a", "b", "?"})) << "a list in a record";
    EXPECT_EQ(orvani::json::records(Value()).size(), 0u);
}

TEST(JsonRecords, KeepTheirReplyReadableAfterTheReplyIsGone) {
    orvani::json::Records records;
    {
        const std::optional<Value> reply = orvani::json::decode(shopsNamed("kept", 4));
        ASSERT_TRUE(reply);
        // The records are moved out of the block while `reply` ends with it, so they alone must
        // keep the decoded data alive.
        records = orvani::json::records(orvani::json::field(*reply, "returnInfo"));
    }
    // The result is dropped on purpose: this second decode on the same thread, of a body just as
    // long, would overwrite the kept records if their memory had been given back.
    orvani::json::decode(shopsNamed("next", 4));
    EXPECT_EQ(namesOf(records), expectedNames("kept", 4));
    // The last of four shops has index 3 as its shopId; -1 would mean that the field could not be
    // read.
    EXPECT_EQ(orvani::json::number(records.back(), "shopId", -1), 3);
}

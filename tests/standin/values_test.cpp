// The small value rules underneath the operations: reading request fields, amounts, picture
// names and the service key.

#include "auth.h"
#include "fields.h"
#include "money.h"
#include "pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace standin {
namespace {

using nlohmann::json;

// Numbers come back as their JSON text. Null is refused with the code a missing field gets, 1003,
// while a value of the wrong type gets 1004. Empty text is a value here and no problem is
// recorded.
TEST(Fields, TextAcceptsTextAndNumbersOnly) {
    struct Case {
        json value;
        std::optional<std::string> text;
        const char* problem;  // returnCode of the refusal, or "" for none
    };
    for (const Case& c : std::vector<Case>{{"0812345678", "0812345678", ""},
                                           {"", "", ""},
                                           {12, "12", ""},
                                           {-3, "-3", ""},
                                           {13.75, "13.75", ""},
                                           {true, std::nullopt, "1004"},
                                           {json::array({"a"}), std::nullopt, "1004"},
                                           {json::object(), std::nullopt, "1004"},
                                           {nullptr, std::nullopt, "1003"}}) {
        // The inner pair starts with a string, so nlohmann builds an object with one member,
        // {"field": value}, and not an array.
        json body{{"field", c.value}};
        Fields in(body);
        EXPECT_EQ(in.text("field"), c.text) << c.value.dump();
        EXPECT_EQ(in.problem() ? in.problem()->code : "", c.problem) << c.value.dump();
    }
}

TEST(Fields, AnEmptyTextIsMissingWhereATextIsNeededAndAbsenceIsNoProblemWhereItIsOptional) {
    struct Case {
        json body;
        std::optional<std::string> nonempty, optional;
        const char* nonemptyProblem;  // returnCode of the refusal, or "" for none; optional_text has none
    };
    for (const Case& c : std::vector<Case>{{{{"field", "x"}}, "x", "x", ""},
                                           {{{"field", 5}}, "5", "5", ""},
                                           {{{"field", ""}}, std::nullopt, "", "1003"},
                                           {{{"field", nullptr}}, std::nullopt, std::nullopt, "1003"},
                                           {json::object(), std::nullopt, std::nullopt, "1003"}}) {
        Fields needed(c.body);
        EXPECT_EQ(needed.nonempty_text("field"), c.nonempty) << c.body.dump();
        EXPECT_EQ(needed.problem() ? needed.problem()->code : "", c.nonemptyProblem) << c.body.dump();
        Fields optional(c.body);
        EXPECT_EQ(optional.optional_text("field"), c.optional) << c.body.dump();
        EXPECT_FALSE(optional.problem()) << c.body.dump();
    }
}

TEST(Fields, IntegerAcceptsWholeNumbersAsNumberOrText) {
    struct Case {
        json value;
        std::optional<std::int64_t> number;
    };
    // Leading zeros are fine, but spaces, exponents and fractions are refused and not trimmed or
    // rounded. Twenty nines overflow 64 bits, and 18446744073709551615 is 2^64 - 1, which a bare
    // cast to int64 would turn into -1.
    for (const Case& c : std::vector<Case>{{7, 7},
                                           {"7", 7},
                                           {"-7", -7},
                                           {"007", 7},
                                           {"", std::nullopt},
                                           {" 7", std::nullopt},
                                           {"7a", std::nullopt},
                                           {"1e3", std::nullopt},
                                           {7.5, std::nullopt},
                                           {"99999999999999999999", std::nullopt},
                                           {18446744073709551615u, std::nullopt},
                                           {false, std::nullopt}}) {
        json body{{"id", c.value}};
        Fields in(body);
        EXPECT_EQ(in.integer("id"), c.number) << c.value.dump();
        // A missing result and a recorded problem must go together, so a caller may test either
        // one.
        EXPECT_EQ(in.problem().has_value(), !c.number.has_value()) << c.value.dump();
    }
}

TEST(Fields, TheFirstProblemIsTheOneReported) {
    // Both reads fail, for different reasons: "a" is missing (1003) and "b" is an array (1004).
    // The code and the name in the message show that the second failure did not replace the first.
    json body{{"b", json::array()}};
    Fields in(body);
    in.text("a");
    in.text("b");
    ASSERT_TRUE(in.problem());
    EXPECT_EQ(in.problem()->code, "1003");
    EXPECT_NE(in.problem()->message.find("(a)"), std::string::npos);
}

TEST(Fields, OnlyAJsonObjectIsABody) {
    // Valid JSON of another type is refused like broken JSON, and so is text after the closing
    // brace. Leading white space is allowed, as the next check shows.
    for (const char* body : {"", "null", "[]", "\"x\"", "{", "{\"a\":1}x"}) EXPECT_FALSE(parse_object(body)) << body;
    EXPECT_TRUE(parse_object(" {\"a\": 1} "));
}

TEST(Money, AmountsHaveTwoDecimalsAndGroupsOfThousands) {
    struct Case {
        std::int64_t satang;
        const char* grouped;
    };
    // Amounts are whole satang, 100 to the baht: 123456789 is 1234567 baht and 89 satang. 5 needs
    // a padding zero to become 0.05. INT64_MIN has no positive counterpart in 64 bits, so flipping
    // the sign before formatting would overflow.
    for (const Case& c : std::vector<Case>{{0, "0.00"},
                                           {5, "0.05"},
                                           {150000, "1,500.00"},
                                           {25050, "250.50"},
                                           {123456789, "1,234,567.89"},
                                           {100000000, "1,000,000.00"},
                                           {-175050, "-1,750.50"},
                                           {INT64_MIN, "-92,233,720,368,547,758.08"}})
        EXPECT_EQ(grouped_baht(c.satang), c.grouped) << c.satang;
}

TEST(PictureNames, OnlyPlainNamesInsideTheFolder) {
    for (const char* good : {"p0123abcd.jpg", "avatar_default.png", "A-b_9.png"}) EXPECT_TRUE(valid_picture_name(good)) << good;
    // Covers an empty stem, folder separators, extensions that differ in spelling or case, and
    // bytes outside ASCII. The name ending in a line break matters because some pattern matchers
    // let "$" match just before it.
    for (const char* bad : {"", ".png", "../x.png", "a/b.png", "x.png/", "x.jpeg", "x.PNG", "x.png\n", "x.png.exe",
                            "..", "x y.png", "\xE0\xB8\x81.png", "/etc/passwd"})
        EXPECT_FALSE(valid_picture_name(bad)) << bad;
    // The limit is on the part before the extension: 64 characters pass and 65 do not.
    EXPECT_TRUE(valid_picture_name(std::string(64, 'a') + ".jpg"));
    EXPECT_FALSE(valid_picture_name(std::string(65, 'a') + ".jpg"));
}

TEST(PictureNames, RandomUnlessNumberedForScreenshots) {
    unsetenv("ORVANI_STANDIN_PICTURE_NAMES");
    const std::string first = new_picture_name(PictureKind::Jpeg), second = new_picture_name(PictureKind::Jpeg);
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::regex_match(first, std::regex("p[0-9a-f]{32}\\.jpg"))) << first;
    setenv("ORVANI_STANDIN_PICTURE_NAMES", "numbered", 1);
    const std::string a = new_picture_name(PictureKind::Jpeg), b = new_picture_name(PictureKind::Png);
    unsetenv("ORVANI_STANDIN_PICTURE_NAMES");
    EXPECT_TRUE(valid_picture_name(a) && valid_picture_name(b));
    EXPECT_TRUE(std::regex_match(a, std::regex("p0{31}[0-9]\\.jpg"))) << a;
    EXPECT_EQ(std::stoul(b.substr(1, 32)), std::stoul(a.substr(1, 32)) + 1) << a << " " << b;
    EXPECT_EQ(b.substr(33), ".png");
}

TEST(ServiceKey, MatchesOnlyTheWholeKey) {
    const std::string key = "3f6c2a9e8b1d4f7a0c5e9b2d6a8f1c4e";
    EXPECT_TRUE(key_matches(key, key));
    // The key has 32 characters, so these are one too few, one too many, a prefix in front, and
    // the right length with other content. A comparison that stopped at the shorter length would
    // let some of them through.
    for (const std::string& wrong : {std::string(), key.substr(0, 31), key + "0", "Bearer " + key, std::string(32, '0')})
        EXPECT_FALSE(key_matches(wrong, key)) << wrong;
    EXPECT_FALSE(key_matches("", "")) << "no key set means no request passes";
}

TEST(SecretHash, ASaltedHashChecksTheSecretAndNothingElse) {
    // The same secret is hashed twice with the same arguments, so a difference in the results can
    // come only from the salt. Checking later takes just the secret and the record, which
    // therefore has to carry the salt.
    const SecretHash one = hash_secret("1234", 1000), two = hash_secret("1234", 1000);
    EXPECT_NE(one.salt, two.salt);
    EXPECT_NE(one.hash, two.hash);
    EXPECT_TRUE(secret_matches("1234", one));
    EXPECT_FALSE(secret_matches("1235", one));
    EXPECT_FALSE(secret_matches("", one));
    // A default-made record, as for a secret that was never set, must match nothing.
    EXPECT_FALSE(secret_matches("1234", SecretHash{}));
}

}  // namespace
}  // namespace standin

/*
 * Checks how amounts, plain numbers and nested values are turned into text. Most tests run a table
 * of inputs through one helper and compare the exact result, which pins down rounding, grouping
 * and the place of the sign. The print_r tests read the lines that the fake platform logged, so
 * they also fix the layout, the masking of secrets and the depth limit. Changing a format on
 * purpose means changing the rows here with it.
 */
#include "app/lib_util/format.h"

#include "platform/fake/fake_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lib_util = orvani::lib_util;

TEST(FormatNum, GroupsThousandsRoundsOnceAndPlacesSignPrefixAndParentheses) {
    // The marker is "-" for a leading minus or "()" for parentheses, and it matters only for
    // negative amounts. The prefix goes inside it, between the sign and the digits.
    struct Case { double amount; int decimals; const char* prefix; const char* negative; const char* text; };
    // Grouping works on the rounded amount: 999.995 first becomes 1000.00 and so gains a
    // separator. A negative count of decimals acts like zero, and -0.004 keeps its sign though its
    // digits round to zero.
    for (auto c : {Case{0, 2, "", "-", "0.00"},
                   Case{0.5, 2, "", "-", "0.50"},
                   Case{0.07, 2, "", "-", "0.07"},
                   Case{12, 2, "", "-", "12.00"},
                   Case{100000, 2, "", "-", "100,000.00"},
                   Case{1234.5, 2, "", "-", "1,234.50"},
                   Case{1234567.891, 2, "", "-", "1,234,567.89"},
                   Case{123456789012.34, 2, "", "-", "123,456,789,012.34"},
                   Case{0.995, 2, "", "-", "1.00"},
                   Case{999.995, 2, "", "-", "1,000.00"},
                   Case{-1234.5, 2, "", "-", "-1,234.50"},
                   Case{-1234.5, 2, "", "()", "(1,234.50)"},
                   Case{1234.5, 2, "", "()", "1,234.50"},
                   Case{-0.004, 2, "", "-", "-0.00"},
                   Case{-5, 2, "฿", "-", "-฿5.00"},
                   Case{-5, 2, "฿", "()", "(฿5.00)"},
                   Case{7, 2, "฿", "-", "฿7.00"},
                   Case{1234.5, 0, "", "-", "1,235"},
                   Case{1234.5, 1, "", "-", "1,234.5"},
                   Case{0.05, 3, "", "-", "0.050"},
                   Case{1234.5, -1, "", "-", "1,235"}}) {
        EXPECT_EQ(lib_util::format_num(c.amount, c.decimals, c.prefix, c.negative), c.text)
            << c.amount << " with " << c.decimals << " decimals, marker " << c.negative;
    }
    EXPECT_EQ(lib_util::format_num(-1234.5), "-1,234.50") << "two decimals and the minus sign by default";
}

TEST(CommaValue, GroupsOnlyTheFirstRunOfDigits) {
    struct Number { double value; const char* text; };
    // Numbers are written in short form before grouping, so 0.1 + 0.2 gives "0.3" and 1e15 has no
    // exponent. Negative zero loses its sign here, unlike in format_num.
    for (auto c : {Number{1234567, "1,234,567"}, Number{123, "123"}, Number{1000, "1,000"}, Number{0, "0"},
                   Number{-0.0, "0"}, Number{-1234567, "-1,234,567"}, Number{1234.5, "1,234.5"},
                   Number{1234567.891, "1,234,567.891"}, Number{0.1 + 0.2, "0.3"},
                   Number{1e15, "1,000,000,000,000,000"}})
        EXPECT_EQ(lib_util::comma_value(c.value), c.text) << c.value;

    struct Text { const char* value; const char* text; };
    // Digits are grouped only at the start of the text, after at most one minus: "abc1234" and
    // "--1234" stay as they are, and digits after a point or a letter are left alone.
    for (auto c : {Text{"-1234.5678", "-1,234.5678"}, Text{"1234567.12345", "1,234,567.12345"},
                   Text{"999", "999"}, Text{"12345abc6789", "12,345abc6789"}, Text{"abc1234", "abc1234"},
                   Text{"--1234", "--1234"}, Text{"", ""}})
        EXPECT_EQ(lib_util::comma_value(c.value), c.text) << c.value;
}

TEST(Round, GoesHalfUpTowardsPlusInfinity) {
    struct Case { double value; int decimals; double rounded; };
    // A half goes up and not away from zero, so 2.5 gives 3 but -2.5 gives -2. Anything past the
    // half goes to the nearest value as usual, such as -1234.5678 to -1234.6.
    for (auto c : {Case{2.5, 0, 3}, Case{-2.5, 0, -2}, Case{2.4999, 0, 2}, Case{-0.5, 0, 0}, Case{1.006, 2, 1.01},
                   Case{1.004, 2, 1.0}, Case{1234.5678, 2, 1234.57}, Case{-1234.5678, 1, -1234.6}})
        EXPECT_DOUBLE_EQ(lib_util::round(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
    EXPECT_DOUBLE_EQ(lib_util::round(2.5), 3) << "a whole number without decimals";
}

TEST(FormatPrintR, DumpsNestedTablesOneEntryALineWithSecretsMasked) {
    fake::FakePlatform platform;
    engine::Json rows = engine::Json::array();
    // The password sits in an object inside an array inside an object, so masking has to reach
    // every level and not just the top one.
    rows.push_back(engine::Json::object({{"password", "1234"}}));
    rows.push_back(7);
    engine::Json value = engine::Json::object();
    value["memid"] = "42";
    value["token"] = "tok-secret-9";
    value["ok"] = true;
    value["shop"] = engine::Json::object({{"name", "ร้านดี"}, {"rows", rows}});
    lib_util::print_r(platform, value);
    // Entries appear sorted by key and not in the order they were added, which puts token last.
    // Each level indents by four spaces, and a table ends with an empty line.
    EXPECT_EQ(platform.logLines(), (std::vector<std::string>{"object {",
                                                             "    [memid] => \"42\"",
                                                             "    [ok] => true",
                                                             "    [shop] => object {",
                                                             "        [name] => \"ร้านดี\"",
                                                             "        [rows] => array {",
                                                             "            [0] => object {",
                                                             "                [password] => \"****\"",
                                                             "            }",
                                                             "            [1] => 7",
                                                             "        }",
                                                             "    }",
                                                             "    [token] => \"****\"",
                                                             "}",
                                                             ""}));
    EXPECT_FALSE(platform.logged("tok-secret-9"));
    EXPECT_FALSE(platform.logged("1234"));
}

TEST(FormatPrintR, WritesAPlainValueOnOneLine) {
    fake::FakePlatform platform;
    lib_util::print_r(platform, 12.5);
    lib_util::print_r(platform, "ok");
    // The byte 0xff cannot occur in UTF-8, so print_r has to write the line without failing on it.
    // The other two calls show that a plain value gets no empty line after it.
    lib_util::print_r(platform, std::string("\xff bad bytes"));
    ASSERT_EQ(platform.logLines().size(), 3u);
    EXPECT_EQ(platform.logLines()[0], "12.5");
    EXPECT_EQ(platform.logLines()[1], "\"ok\"");
    EXPECT_NE(platform.logLines()[2].find("bad bytes"), std::string::npos) << "text that is no UTF-8 is still shown";
}

TEST(FormatPrintR, AValueNested50000LevelsDeepIsShownTo64Levels) {
    engine::Json deep = engine::Json::array();
    // Wraps from the inside out in a loop: one empty array and 49,999 wrappers make 50,000 levels.
    // Moving avoids copying the whole nest at each step.
    for (int level = 1; level < 50'000; ++level) {
        engine::Json outer = engine::Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    fake::FakePlatform platform;
    lib_util::print_r(platform, deep);
    // One opening and one closing line per level shown, the hidden rest on one line, the blank.
    ASSERT_EQ(platform.logLines().size(), 63u * 2 + 2 + 1 + 1);
    EXPECT_EQ(platform.logLines()[64], std::string(4 * 64, ' ') + "[0] => \"****\"");
}

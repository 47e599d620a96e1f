#include "platform/tour/runner.h"
#include "platform/tour/script.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

TEST(TourScript, SplitsWordsLikeAShell) {
    struct Case {
        const char* line;
        Words words;
    };
    for (const Case& c : {
             Case{"wait 500", {"wait", "500"}},
             Case{"tap \"เข้าสู่ระบบ\"", {"tap", "เข้าสู่ระบบ"}},
             Case{"type  \"เบอร์มือถือ\"   \"081 234 5678\"", {"type", "เบอร์มือถือ", "081 234 5678"}},
             Case{"type #2 \"\"", {"type", "#2", ""}},
             Case{R"(push "Hi" "{\"discount\": 10}")", {"push", "Hi", R"({"discount": 10})"}},
             Case{R"(expect text "a\\b")", {"expect", "text", R"(a\b)"}},
             Case{"tap pre\"fix text\"", {"tap", "prefix text"}},
         }) {
        Words words;
        ASSERT_TRUE(tour::splitWords(c.line, words)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    Words words;
    EXPECT_FALSE(tour::splitWords("tap \"open", words));
}

TEST(TourScript, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    const auto tour = tour::parseTour("# start\n\nwait 100\r\n   # indented comment\n  shot splash\n");
    ASSERT_TRUE(tour.error.empty());
    ASSERT_EQ(tour.lines.size(), 2u);
    EXPECT_EQ(tour.lines[0].number, 3);
    EXPECT_EQ(tour.lines[0].words, (Words{"wait", "100"}));
    EXPECT_EQ(tour.lines[1].number, 5);
    EXPECT_EQ(tour.lines[1].text, "shot splash");

    const auto broken = tour::parseTour("wait 1\ntap \"x\n");
    EXPECT_EQ(broken.errorAt.number, 2);
    EXPECT_FALSE(broken.error.empty());
}

TEST(TourScript, ChecksCommandsBeforeRunning) {
    struct Case {
        const char* line;
        bool ok;
    };
    for (const Case& c : {Case{"wait 100", true}, Case{"wait soon", false}, Case{"tapat 160 284.5", true},
                          Case{"tapat 160", false}, Case{"type #1 \"x\"", true}, Case{"type \"x\"", false},
                          Case{"expect scene view.login", true}, Case{"expect colour red", false},
                          Case{"push \"m\" \"{\\\"a\\\":1}\"", true}, Case{"push \"m\" \"{oops\"", false},
                          Case{"back", true}, Case{"back now", false}, Case{"swipe up", false},
                          Case{"tap icon menu_more_def", true}, Case{"tap field #2", true},
                          Case{"tap field \"เบอร์มือถือ\"", true}, Case{"tap key \"delete\"", true},
                          Case{"tap row 1", false}, Case{"tap icon a b", false},
                          Case{"drag 160 400 160 150", true}, Case{"drag 160 400 160 150 500.5", true},
                          Case{"drag 160 400 160", false}, Case{"drag 160 400 160 150 500 9", false},
                          Case{"drag 160 400 up 150", false}, Case{"drag 160 400 160 150 -1", false},
                          Case{"drag 160 400 160 150 500 hold", true}, Case{"drag 160 400 160 150 hold", true},
                          Case{"drag 160 400 160 150 500 still", false}, Case{"drag 160 400 hold", false}}) {
        tour::TourLine line{1, c.line, {}};
        ASSERT_TRUE(tour::splitWords(c.line, line.words));
        EXPECT_EQ(tour::checkTourLine(line).empty(), c.ok) << c.line;
    }
}

}  // namespace

TEST(TourScript, MessagesNeverShowWhatIsTyped) {
    const auto tour = tour::parseTour(
        "type #2 \"1234\"\ntype \"เบอร์มือถือ\" \"0812345678\"\ntap key \"7\"\ntap key \"๗\"\ntap key return\n");
    ASSERT_EQ(tour.lines.size(), 5u);
    EXPECT_EQ(tour.lines[0].words.back(), "1234") << "the tour still types it";
    EXPECT_EQ(tour.lines[0].text.find("1234"), std::string::npos);
    EXPECT_EQ(tour.lines[1].text.find("0812345678"), std::string::npos);
    EXPECT_EQ(tour.lines[2].text.find('7'), std::string::npos);
    EXPECT_EQ(tour.lines[3].text.find("๗"), std::string::npos);
    EXPECT_EQ(tour.lines[4].text, "tap key return") << "keys that type nothing are named";
}

/*
 * Checks how texts are looked up by key and language, first on a small table and then on the app's
 * own dictionary. A lookup walks the entries in order and the first one with the key wins; an
 * unknown key or a language other than "th" and "en" gives "No Subject..". The remaining tests
 * check the texts themselves: that they exist in both languages, that each is in the right script,
 * and that the two buttons of an alert differ.
 */
#include "app/language.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using orvani::DictEntry;

// Thai letters lie in U+0E00..U+0E7F, which UTF-8 writes as E0 B8 xx or E0 B9 xx.
bool hasThai(std::string_view text) {
    // Writing the bound as i + 1 < size() keeps text[i + 1] inside the text and handles an empty
    // one, where size() - 1 would wrap around. The casts matter because plain char may be signed,
    // and a negative value never equals 0xE0.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) == 0xE0 &&
            (static_cast<unsigned char>(text[i + 1]) == 0xB8 || static_cast<unsigned char>(text[i + 1]) == 0xB9))
            return true;
    return false;
}

TEST(Dictionary, LookupRules) {
    // The fields are key, English, Thai. The key "ok" is there twice with different texts, so a
    // lookup that took the last match would return "Okay" and fail.
    constexpr DictEntry entries[] = {
        {"Yes", "Yes", "ใช่"},
        {"ok", "OK", "ตกลง"},
        {"ok", "Okay", "โอเค"},
    };
    struct Case { const char* key; const char* lang; const char* text; };
    for (auto [key, lang, text] : {
             Case{"missing", "th", "No Subject.."},
             Case{"missing", "en", "No Subject.."},
             Case{"Yes", "en", "Yes"},
             Case{"Yes", "th", "ใช่"},
             Case{"ok", "en", "OK"},    // the first of two entries counts
             Case{"ok", "th", "ตกลง"},
             Case{"ok", "fr", "No Subject.."},  // any other language walks past every entry
             Case{"ok", "", "No Subject.."},
             Case{"ok", "TH", "No Subject.."},
             Case{"yes", "en", "No Subject.."},  // keys are case-sensitive
             Case{"", "en", "No Subject.."},
         })
        EXPECT_EQ(orvani::lookup(entries, key, lang), text) << key << " / " << lang;
}

TEST(Dictionary, TheAppsDictionaryFollowsTheSameWalk) {
    const auto entries = orvani::dictionaryEntries();
    // Searches for a key that occurs more than once instead of naming it, so the test does not
    // depend on which key that is. The result is the first entry with that key, the one a lookup
    // must return.
    const auto repeated = std::find_if(entries.begin(), entries.end(), [&](const DictEntry& e) {
        return std::count_if(entries.begin(), entries.end(), [&](const DictEntry& o) { return o.phase == e.phase; }) > 1;
    });
    ASSERT_NE(repeated, entries.end()) << "the dictionary keeps an old duplicate entry";
    // The search starts behind the first entry, and a second one is certain to exist because the
    // count was above 1.
    const auto later = std::find_if(repeated + 1, entries.end(), [&](const DictEntry& e) { return e.phase == repeated->phase; });
    ASSERT_NE(later->en, repeated->en) << "the duplicate must differ for this check to mean anything";
    EXPECT_EQ(orvani::dict(repeated->phase, "en"), repeated->en);
    EXPECT_EQ(orvani::dict(repeated->phase, "th"), repeated->th);
    EXPECT_EQ(orvani::dict(repeated->phase, "de"), "No Subject..");
    EXPECT_EQ(orvani::dict("yes", "en"), "No Subject..");
    EXPECT_EQ(orvani::dict("no_such_key", "th"), "No Subject..");
}

TEST(Dictionary, EveryKeyTheAppUsesHasAThaiAndAnEnglishText) {
    for (const char* key : {"warning", "ok", "error", "network_error", "process_incomplete", "submit", "exitapp", "Yes",
                            "No", "need_update", "cancel", "download_new_version", "username", "pws", "chkusepws",
                            "loginlabel"}) {
        const std::string th = orvani::dict(key, "th");
        const std::string en = orvani::dict(key, "en");
        // The fallback must be ruled out explicitly: "No Subject.." is not empty and has no Thai
        // letters, so it would pass the English checks below.
        EXPECT_NE(th, "No Subject..") << key;
        EXPECT_NE(en, "No Subject..") << key;
        // The script checks catch swapped columns, with the Thai text under "en" or the reverse.
        EXPECT_TRUE(hasThai(th)) << key << ": " << th;
        EXPECT_FALSE(en.empty()) << key;
        EXPECT_FALSE(hasThai(en)) << key << ": " << en;
    }
}

TEST(Dictionary, ButtonsOfOneAlertReadDifferently) {
    struct Pair { const char* a; const char* b; };
    // Two equal labels would leave the user unable to tell the choices apart. A key missing on
    // both sides fails here as well, since both would read "No Subject..".
    for (auto [a, b] : {Pair{"Yes", "No"}, Pair{"cancel", "download_new_version"}})
        for (const char* lang : {"th", "en"}) EXPECT_NE(orvani::dict(a, lang), orvani::dict(b, lang)) << a << " / " << lang;
}

}  // namespace

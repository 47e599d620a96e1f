/*
 * Types into a text field through the app harness and records what the field's listener sees.
 * type() focuses the field, which gives one "began", then adds a code point at a time with an
 * "editing" call for each. The listener may rewrite the text, and the next character joins the
 * rewritten text.
 */
#include "tests/support/app_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

using testkit::AppHarness;

TEST(FakeHarness, TypingAddsOneCharacterAtATimeToWhatTheFieldHoldsAndLeavesItFocused) {
    struct Case { const char* typed; size_t cutAt; std::vector<std::string> seen; const char* result; };
    // Thai marks count as characters of their own, so "กี่" takes three steps. In the second case
    // "abcd" is cut to "abc", then "e" makes "abce", which is cut again.
    for (const auto& c : {Case{"กี่a", 100, {"ก", "กี", "กี่", "กี่a"}, "กี่a"},
                          Case{"abcde", 3, {"a", "ab", "abc", "abcd", "abce"}, "abc"}}) {
        AppHarness h;
        h.launch();
        auto field = engine::newTextField(h.engine().overlay(), 160, 100, 200, 30);
        std::vector<std::string> phases, seen;
        field->setListener([&](engine::TextField& f, engine::InputPhase phase) {
            using enum engine::InputPhase;
            phases.push_back(phase == Began ? "began" : phase == Editing ? "editing" : "other");
            if (phase != engine::InputPhase::Editing) return;
            seen.push_back(f.text());
            // Setting the text here adds no entry to seen, so it raises no further "editing" call.
            if (f.text().size() > c.cutAt) f.setText(f.text().substr(0, c.cutAt));
        });
        h.type(*field, c.typed);
        EXPECT_EQ(seen, c.seen) << c.typed;
        EXPECT_EQ(field->text(), c.result);
        ASSERT_FALSE(phases.empty());
        EXPECT_EQ(phases.front(), "began");
        EXPECT_EQ(std::count(phases.begin(), phases.end(), "began"), 1);
        EXPECT_EQ(std::count(phases.begin(), phases.end(), "other"), 0) << "typing neither submits nor ends";
        EXPECT_TRUE(field->focused());
    }
}

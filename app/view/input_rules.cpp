/*
 * Counts and cuts UTF-8 text by the bytes that start a character, and uses this to hold a text
 * field to a length as it is edited.
 */
#include "input_rules.h"

#include <algorithm>

namespace orvani {

namespace {

// A byte that does not continue a UTF-8 sequence starts a character.
bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

size_t characterCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

std::string cutToLength(const std::string& text, size_t max) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // The count rises only at starting bytes, so a character is never split: with max 2, three
        // Thai letters of three bytes each are cut at byte 6.
        if (startsCharacter(text[i]) && count++ == max) return text.substr(0, i);
    }
    return text;
}

size_t countDigits(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

void limitLength(engine::TextField& field, size_t max,
                 std::function<void(engine::TextField&, engine::InputPhase)> also) {
    field.setListener([max, also = std::move(also)](engine::TextField& f, engine::InputPhase phase) {
        if (phase == engine::InputPhase::Editing) {
            std::string cut = cutToLength(f.text(), max);
            // The field is written to only when the cut shortened its text; ordinary typing leaves
            // it alone.
            if (cut != f.text()) f.setText(std::move(cut));
        }
        if (also) also(f, phase);
    });
}

}  // namespace orvani

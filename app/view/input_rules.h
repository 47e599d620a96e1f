// Rules shared by the screens' native fields.
#pragma once

#include "engine/text_field.h"

#include <functional>
#include <memory>
#include <string>

namespace orvani {

// The number of characters (UTF-8 code points) of the text.
size_t characterCount(const std::string& text);
// The text cut to its first `max` characters (UTF-8 code points).
std::string cutToLength(const std::string& text, size_t max);

// How many of the text's characters are the digits 0-9: a rule about digits counts these, never
// bytes or characters.
size_t countDigits(const std::string& text);

// Makes the field keep at most `max` characters: a longer text is cut back on every change.
// `also` (optional) then gets every input event, with the text already cut.
void limitLength(engine::TextField& field, size_t max,
                 std::function<void(engine::TextField&, engine::InputPhase)> also = {});

}  // namespace orvani

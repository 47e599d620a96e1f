// Text measuring that gives the same numbers on every machine, so that layout can be checked
// exactly: each code point is half the font size wide (Thai vowel and tone marks written above
// or below their consonant are 0 wide), each line is 1.2 × the font size high. With a wrap
// width, words go on a line while they fit; a word wider than a line is broken between code
// points, which is also how a run of Thai (written without spaces) wraps. A text with a
// maximum of lines is as high as the lines it shows.
#pragma once

#include "engine/display.h"

#include <string>

namespace fake {

engine::Size measureText(const std::string& text, const engine::TextStyle& style);

}  // namespace fake

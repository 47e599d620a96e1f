// The texts a screenshot must show, written down beside it as JSON (NAME.texts.json beside
// NAME.png) by a tour driver that cannot read its own screenshot, such as the browser's, and
// read back by orvani-shots to check them on the picture:
//   [{"what": "text \"บันทึก\"", "box": [left, top, right, bottom], "colour": [r, g, b, a],
//     "veils": [[r, g, b, a], ...]}, ...]
#pragma once

#include "drawn_text.h"

#include <optional>
#include <string>
#include <vector>

namespace shots {

std::string textsToJson(const std::vector<DrawnText>& texts);
// The list, or nothing with `error` saying what is wrong with the text.
std::optional<std::vector<DrawnText>> textsFromJson(const std::string& json, std::string& error);

}  // namespace shots

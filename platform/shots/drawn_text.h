// Whether a text that the agent should see is drawn in a screenshot: the part of its box that
// nothing opaque covers must hold pixels of the text's colour, as blended over what lies behind
// it, that differ from what lies behind it. Knows nothing of display trees: the tour driver of
// each platform says where each text is and how it is drawn.
#pragma once

#include "picture.h"

#include <optional>
#include <string>
#include <vector>

namespace shots {

struct DrawnText {
    std::string what;  // for the message: "text \"บันทึก\"", "field #2", "key \"5\""
    Box box;           // the part of its box that nothing opaque covers, in device pixels
    Rgba colour;       // as painted, its alpha the text's opacity with its ancestors'
    // Translucent layers painted over the whole box after the text (a dimmed screen under an
    // alert, say), lowest first.
    std::vector<Rgba> veils;
};

// Nothing when the text is drawn; otherwise why not, naming it and its box.
std::optional<std::string> checkDrawn(const Picture& shot, const DrawnText& text);

// `over` painted with its alpha over the opaque `under`.
Rgba blend(Rgba over, Rgba under);
std::string hex(Rgba colour);  // "#rrggbb"

}  // namespace shots

#include "drawn_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace shots {

namespace {

// Texts are anti-aliased: the middle of a stroke has the text's colour, give or take rounding
// and the blending of a translucent text; its edges lie between it and the background.
constexpr int kInkTolerance = 40;
// Fewer pixels than this of the text's colour is no text an agent could read.
constexpr long kFewestInkPixels = 3;
// A text whose colour comes nearer its background than this cannot be read either.
constexpr int kLeastContrast = 24;

int distance(Rgba p, Rgba q) { return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}); }

std::uint32_t packed(Rgba p) { return (std::uint32_t(p.r) << 16) | (std::uint32_t(p.g) << 8) | p.b; }

// What lies behind the text: the commonest colour of the box's pixels that is not the text's
// own (a bold text may cover more of its box than the picture behind it shows). Of a box that
// has the text's colour alone, that colour.
Rgba behindText(const Picture& shot, const Box& box, Rgba ink) {
    std::unordered_map<std::uint32_t, long> counts;
    std::uint32_t best = packed(ink);
    long bestCount = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const Rgba p = shot.at(x, y);
            if (distance(p, ink) < kLeastContrast) continue;
            const std::uint32_t key = packed(p);
            if (const long n = ++counts[key]; n > bestCount) {
                bestCount = n;
                best = key;
            }
        }
    return {std::uint8_t(best >> 16), std::uint8_t(best >> 8), std::uint8_t(best), 255};
}

}  // namespace

Rgba blend(Rgba over, Rgba under) {
    const auto mix = [&](int o, int u) { return static_cast<std::uint8_t>((o * over.a + u * (255 - over.a) + 127) / 255); };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 255};
}

std::string hex(Rgba colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return text;
}

std::optional<std::string> checkDrawn(const Picture& shot, const DrawnText& text) {
    const Box box = text.box.intersected({0, 0, shot.width, shot.height});
    const std::string where = text.what + " at " + text.box.describe();
    if (box.empty()) return where + " lies outside the screen";
    // The text's own colour under the layers above it, then its opacity over what lies behind.
    Rgba ink{text.colour.r, text.colour.g, text.colour.b, 255};
    for (const Rgba& veil : text.veils) ink = blend(veil, ink);
    const Rgba behind = behindText(shot, box, ink);
    ink.a = text.colour.a;
    const Rgba expected = blend(ink, behind);
    const int contrast = distance(expected, behind);
    if (contrast < kLeastContrast)
        return where + " is drawn in the colour of what lies behind it (" + hex(expected) + " on " + hex(behind) + ")";
    long inked = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const Rgba p = shot.at(x, y);
            if (distance(p, expected) <= kInkTolerance && distance(p, behind) * 2 >= contrast) ++inked;
        }
    if (inked >= kFewestInkPixels) return std::nullopt;
    return where + " is not drawn: " + std::to_string(inked) + " pixels of its colour " + hex(expected) + " on " +
           hex(behind);
}

}  // namespace shots

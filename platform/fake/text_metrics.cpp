#include "text_metrics.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace fake {

namespace {

bool isCombiningThai(char32_t c) { return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E); }

// How many bytes follow this lead byte, read from its high bits; -1 for a byte that cannot start a
// sequence, such as 0x80 to 0xBF.
int continuationBytes(unsigned char lead) {
    if (lead < 0x80) return 0;
    if ((lead >> 5) == 0x6) return 1;
    if ((lead >> 4) == 0xE) return 2;
    if ((lead >> 3) == 0x1E) return 3;
    return -1;
}

// The code points of UTF-8 text; a byte that starts no valid sequence counts as one of its own.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = continuationBytes(lead);
        // The length test keeps text[i + k] inside the text when a sequence is cut off at the end.
        bool valid = extra >= 0 && i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte. E0 B8 B1 has extra = 2 and mask 0x0F:
        // 0, then 0x38, then 0xE31.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// Gives at least one part, and an empty one for each leading, trailing or doubled separator, so
// empty text is still one line high.
std::vector<std::vector<char32_t>> split(const std::vector<char32_t>& text, char32_t separator) {
    std::vector<std::vector<char32_t>> parts(1);
    for (char32_t c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

class Measure {
public:
    explicit Measure(double size) : advance_(0.5 * size) {}

    double width(char32_t c) const { return isCombiningThai(c) ? 0 : advance_; }
    double width(const std::vector<char32_t>& run) const {
        double w = 0;
        for (char32_t c : run) w += width(c);
        return w;
    }

    // Lines that one paragraph takes within wrapWidth.
    int lines(const std::vector<char32_t>& paragraph, double wrapWidth) const {
        int lines = 1;
        double used = 0;
        // Not the same as used == 0: after a leading space the line holds an empty word of width
        // 0, and the next word must still pay for the space.
        bool empty = true;
        for (const auto& word : split(paragraph, U' ')) {
            const double w = width(word);
            // At size 20 and wrap width 100, two words of four letters fit (40 + 10 + 40 = 90); a
            // third of one letter would need 110 and starts a new line.
            if (!empty && used + advance_ + w <= wrapWidth) {
                used += advance_ + w;
                continue;
            }
            if (!empty) {
                ++lines;
                used = 0;
            }
            empty = false;
            if (w <= wrapWidth) {
                used = w;
                continue;
            }
            // The word starts on a line of its own. Twelve letters 10 wide in 100 fill one line
            // and leave used = 20 on the next, where the following word may continue. Testing used
            // > 0 lets a character wider than the line still be placed.
            for (char32_t c : word) {
                if (used > 0 && used + width(c) > wrapWidth) {
                    ++lines;
                    used = 0;
                }
                used += width(c);
            }
        }
        return lines;
    }

private:
    double advance_;
};

}  // namespace

engine::Size measureText(const std::string& text, const engine::TextStyle& style) {
    const Measure measure(style.size);
    const double lineHeight = 1.2 * style.size;
    const auto paragraphs = split(codePoints(text), U'\n');
    if (style.wrapWidth <= 0) {
        double widest = 0;
        for (const auto& p : paragraphs) widest = std::max(widest, measure.width(p));
        return {widest, lineHeight * static_cast<double>(paragraphs.size())};
    }
    int lines = 0;
    for (const auto& p : paragraphs) lines += measure.lines(p, style.wrapWidth);
    if (style.maxLines > 0) lines = std::min(lines, style.maxLines);
    return {style.wrapWidth, lineHeight * lines};
}

}  // namespace fake

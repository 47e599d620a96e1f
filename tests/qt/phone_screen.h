// The phone's screen of the painters' tests: 1080 × 1920 pixels for 320 content points across,
// so that places fall between pixels, and texts measured as the Qt platform lays them out.
#pragma once

#include "engine/display.h"
#include "platform/qt/text_layout.h"

#include <string>

inline constexpr int kPixelWidth = 1080;
inline constexpr int kPixelHeight = 1920;
inline const engine::Size kContent{320, 569};
inline constexpr double kPixelsPerPoint = kPixelWidth / 320.0;

class QtMetrics : public engine::TextMetrics {
public:
    engine::Size measure(const std::string& text, const engine::TextStyle& style) const override {
        return qtplatform::measureText(text, style);
    }
};

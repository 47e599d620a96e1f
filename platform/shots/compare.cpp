#include "compare.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace shots {

namespace {

int channelDifference(const Rgba& p, const Rgba& q) {
    return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
}

}  // namespace

std::string Comparison::describe() const {
    if (!sameSize) return "the shot and its golden differ in size";
    char line[200];
    std::snprintf(line, sizeof line, "%ld of %ld pixels (%.3f %%) differ, by up to %d", differing, total,
                  total ? 100.0 * differing / total : 0.0, largest);
    std::string text = line;
    if (differing) text += ", within " + changed.describe();
    return text;
}

Comparison compare(const Picture& golden, const Picture& now, const Tolerance& tolerance) {
    Comparison result;
    result.total = static_cast<long>(now.width) * now.height;
    result.sameSize = golden.width == now.width && golden.height == now.height;
    if (!result.sameSize) return result;
    result.changed = {now.width, now.height, 0, 0};
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            const int d = channelDifference(golden.at(x, y), now.at(x, y));
            result.largest = std::max(result.largest, d);
            if (d <= tolerance.channel) continue;
            ++result.differing;
            result.changed = {std::min(result.changed.left, x), std::min(result.changed.top, y),
                              std::max(result.changed.right, x + 1), std::max(result.changed.bottom, y + 1)};
        }
    if (!result.differing) result.changed = {};
    result.passes = static_cast<double>(result.differing) < tolerance.share * static_cast<double>(result.total);
    return result;
}

Picture diffPicture(const Picture& golden, const Picture& now, const Tolerance& tolerance) {
    Picture diff(now.width, now.height);
    const bool comparable = golden.width == now.width && golden.height == now.height;
    for (int y = 0; y < now.height; ++y)
        for (int x = 0; x < now.width; ++x) {
            const Rgba& p = now.at(x, y);
            if (comparable && channelDifference(golden.at(x, y), p) > tolerance.channel) {
                diff.at(x, y) = {255, 0, 0, 255};
                continue;
            }
            const auto grey = static_cast<std::uint8_t>(200 + (p.r * 3 + p.g * 6 + p.b) / 10 * 55 / 255);
            diff.at(x, y) = {grey, grey, grey, 255};
        }
    if (comparable) {
        const Comparison c = compare(golden, now, tolerance);
        if (!c.changed.empty()) {
            const Box b{std::max(0, c.changed.left - 4), std::max(0, c.changed.top - 4), std::min(now.width, c.changed.right + 4),
                        std::min(now.height, c.changed.bottom + 4)};
            for (int t = 0; t < 3; ++t) {
                for (int x = b.left; x < b.right; ++x) {
                    if (b.top + t < b.bottom) diff.at(x, b.top + t) = {220, 0, 160, 255};
                    if (b.bottom - 1 - t >= b.top) diff.at(x, b.bottom - 1 - t) = {220, 0, 160, 255};
                }
                for (int y = b.top; y < b.bottom; ++y) {
                    if (b.left + t < b.right) diff.at(b.left + t, y) = {220, 0, 160, 255};
                    if (b.right - 1 - t >= b.left) diff.at(b.right - 1 - t, y) = {220, 0, 160, 255};
                }
            }
        }
    }
    return diff;
}

Picture sideBySide(const std::vector<const Picture*>& pictures) {
    constexpr int kGap = 24;
    int width = kGap, height = 0;
    for (const Picture* p : pictures) {
        width += p->width + kGap;
        height = std::max(height, p->height);
    }
    Picture out(width, height + 2 * kGap, {60, 60, 60, 255});
    int left = kGap;
    for (const Picture* p : pictures) {
        for (int y = 0; y < p->height; ++y)
            std::copy_n(&p->at(0, y), p->width, &out.at(left, y + kGap));
        left += p->width + kGap;
    }
    return out;
}

}  // namespace shots

#include "frame_plan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>

namespace engine::frames {

PixelRect PixelRect::meet(const PixelRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void PixelArea::add(const PixelRect& rect) {
    if (rect.empty()) return;
    for (const PixelRect& r : rects_)
        if (r.contains(rect)) return;
    std::erase_if(rects_, [&](const PixelRect& r) { return rect.contains(r); });
    rects_.push_back(rect);
}

void PixelArea::add(const PixelArea& other) {
    for (const PixelRect& r : other.rects_) add(r);
}

void PixelArea::addLess(const PixelRect& rect, const PixelRect& hole) {
    const PixelRect cut = rect.meet(hole);
    if (cut.empty()) {
        add(rect);
        return;
    }
    add({rect.x0, rect.y0, rect.x1, cut.y0});  // above
    add({rect.x0, cut.y1, rect.x1, rect.y1});  // below
    add({rect.x0, cut.y0, cut.x0, cut.y1});    // left
    add({cut.x1, cut.y0, rect.x1, cut.y1});    // right
}

void PixelArea::clipTo(const PixelRect& bounds) {
    for (PixelRect& r : rects_) r = r.meet(bounds);
    std::erase_if(rects_, [](const PixelRect& r) { return r.empty(); });
}

void PixelArea::simplify(std::size_t most) {
    if (rects_.size() <= most) return;
    PixelRect around = rects_.front();
    for (const PixelRect& r : rects_)
        around = {std::min(around.x0, r.x0), std::min(around.y0, r.y0), std::max(around.x1, r.x1),
                  std::max(around.y1, r.y1)};
    rects_ = {around};
}

Window Window::meet(const Window& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

bool Window::operator==(const Window& o) const {
    constexpr double e = 1e-6;
    return std::abs(x0 - o.x0) < e && std::abs(y0 - o.y0) < e && std::abs(x1 - o.x1) < e && std::abs(y1 - o.y1) < e;
}

namespace {

bool samePlace(const Entry& a, const Entry& b) {
    return std::abs(a.placeX - b.placeX) < 1e-6 && std::abs(a.placeY - b.placeY) < 1e-6;
}

std::size_t hashOf(const Entry& e) {
    std::size_t h = std::hash<std::string>()(e.looks.text);
    const auto mix = [&h](double v) { h = h * 1000003u ^ std::hash<double>()(v); };
    // Places compare within a millionth of a pixel: hashed at a coarser step.
    mix(std::round(e.placeX * 64));
    mix(std::round(e.placeY * 64));
    for (const double v : e.looks.numbers) mix(v);
    return h;
}

// The scrolled list whose pixels are best moved: the carrier with the most objects that kept
// their looks and moved by the same whole number of pixels, and that move.
struct Scroll {
    const Group* carrier = nullptr;
    PixelRect outer;  // the pixels its window's clip leaves open
    Move move;
};

std::optional<Scroll> findScroll(const std::vector<Entry>& last, const std::vector<Entry>& now) {
    std::unordered_map<const DisplayObject*, const Entry*> before;
    for (const Entry& e : last)
        if (e.movesWithCarrier) before.emplace(e.object, &e);
    std::map<std::tuple<const Group*, int, int>, int> votes;
    for (const Entry& e : now) {
        if (!e.movesWithCarrier || !e.window) continue;
        const auto found = before.find(e.object);
        if (found == before.end()) continue;
        const Entry& was = *found->second;
        if (was.carrier != e.carrier || !(was.window == e.window) || !(was.looks == e.looks)) continue;
        const double mx = e.placeX - was.placeX, my = e.placeY - was.placeY;
        const int wx = static_cast<int>(std::lround(mx)), wy = static_cast<int>(std::lround(my));
        if ((wx == 0 && wy == 0) || std::abs(mx - wx) > 1e-6 || std::abs(my - wy) > 1e-6) continue;
        ++votes[{e.carrier, wx, wy}];
    }
    const auto best = std::max_element(votes.begin(), votes.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best == votes.end()) return std::nullopt;
    const auto [carrier, dx, dy] = best->first;
    const auto sample = std::find_if(now.begin(), now.end(),
                                     [c = carrier](const Entry& e) { return e.carrier == c && e.movesWithCarrier; });
    const PixelRect& inner = sample->windowInner;
    if (std::abs(dx) >= inner.x1 - inner.x0 || std::abs(dy) >= inner.y1 - inner.y0) return std::nullopt;
    return Scroll{carrier, sample->windowPixels, Move{inner, dx, dy}};
}

// After the pixels of the scroll's window moved: the last entries where their pixels are now,
// and the pixels spoilt: those that came into view (and the window's edge pixels, which it
// covers only in part), and wherever something over the window that does not move along with
// it was or is, except where it is one colour both here and where the pixels came from.
PixelArea moveEntries(std::vector<Entry>& last, const Scroll& scroll) {
    const PixelRect& outer = scroll.outer;
    const int dx = scroll.move.dx, dy = scroll.move.dy;
    PixelArea spoilt;
    spoilt.addLess(outer, scroll.move.landing());
    for (Entry& e : last) {
        const PixelRect inside = e.reach.meet(outer);
        if (inside.empty()) continue;
        if (e.carrier == scroll.carrier && outer.contains(e.reach)) {
            // Painted cut by the window, its edges are blended as they would not be elsewhere.
            if (e.clipSensitive && e.cut) e.stale = true;
            e.placeX += dx;
            e.placeY += dy;
            e.reach = e.reach.moved(dx, dy).meet(outer);
            if (!e.movesWithCarrier && e.window) {
                e.window = e.window->moved(dx, dy);
                e.windowPixels = e.windowPixels.moved(dx, dy);
                e.windowInner = e.windowInner.moved(dx, dy);
            }
            continue;
        }
        const PixelRect same = e.solid.meet(e.solid.moved(dx, dy));
        spoilt.addLess(inside, same);
        spoilt.addLess(inside.moved(dx, dy).meet(outer), same);
    }
    return spoilt;
}

// The pixels that differ between two lists: what appeared, went, changed or moved in the
// stacking order.
PixelArea compare(const std::vector<Entry>& last, const std::vector<Entry>& now) {
    std::unordered_multimap<std::size_t, std::size_t> index;
    index.reserve(last.size());
    for (std::size_t i = 0; i < last.size(); ++i) index.emplace(hashOf(last[i]), i);
    std::vector<bool> matched(last.size(), false);
    PixelArea spoilt;
    std::optional<std::size_t> highest;
    for (const Entry& e : now) {
        std::optional<std::size_t> match;
        const auto [from, to] = index.equal_range(hashOf(e));
        for (auto it = from; it != to; ++it)
            if (!matched[it->second] && samePixels(last[it->second], e) && (!match || it->second < *match))
                match = it->second;
        if (!match) {
            spoilt.add(e.reach);
            continue;
        }
        // Left out of the last paint, the picture is painted now that it may have come.
        if (last[*match].waiting) spoilt.add(e.reach);
        matched[*match] = true;
        // Below something that was above it: where they overlap, the stacking changed.
        if (highest && *match < *highest) spoilt.add(e.reach);
        highest = std::max(highest.value_or(0), *match);
    }
    for (std::size_t i = 0; i < last.size(); ++i)
        if (!matched[i]) spoilt.add(last[i].reach);
    return spoilt;
}

}  // namespace

bool samePixels(const Entry& a, const Entry& b) {
    return !a.always && !b.always && !a.stale && !b.stale && samePlace(a, b) && a.window == b.window &&
           a.looks == b.looks;
}

Plan FramePlanner::plan(std::vector<Entry> now, const PixelRect& canvas, bool whole) {
    Plan plan;
    if (whole) {
        plan.spoilt.add(canvas);
    } else {
        if (const auto scroll = findScroll(last_, now)) {
            plan.move = scroll->move;
            plan.spoilt.add(moveEntries(last_, *scroll));
        }
        plan.spoilt.add(compare(last_, now));
        plan.spoilt.clipTo(canvas);
    }
    last_ = std::move(now);
    return plan;
}

}  // namespace engine::frames

#include "picker_wheel.h"

#include "kinetic_scroll.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

constexpr Color kRowColor = Color::rgb255(150, 150, 150);
constexpr Color kSelectedColor = Color::rgb255(30, 30, 30);
constexpr Color kBandLineColor = Color::rgb255(200, 200, 200);

}  // namespace

// Lives as long as the wheel's listeners; every way into it holds it for the length of the call.
struct PickerWheelState {
    PickerWheelState(Engine& e, PickerWheelSpec s)
        : options(std::move(s)), scroll(e, [this](double offset) { show(offset); }) {}

    PickerWheelSpec options;
    Weak<Group> view;
    Weak<Group> content;
    std::vector<Weak<Text>> labels;
    std::optional<std::size_t> highlighted;
    // Small wheel steps (a touchpad's) not yet worth a row.
    double wheelPending = 0;
    KineticScroll scroll;

    double rowHeight() const { return std::max(1.0, options.rowHeight); }
    // Where the band starts, from the wheel's top: row 0 sits there at offset 0.
    double bandTop() const { return (options.height - rowHeight()) / 2; }
    std::size_t lastRow() const { return options.rows.empty() ? 0 : options.rows.size() - 1; }
    // Rounds to the nearest row and clamps to the list: with rows of 32, offset 50 gives 1.56 and
    // so row 2, and a negative offset gives row 0. Without rows it still returns 0, so callers
    // must check for that before indexing.
    std::size_t rowAt(double offset) const {
        const double row = std::round(offset / rowHeight());
        return std::min(lastRow(), static_cast<std::size_t>(std::max(0.0, row)));
    }

    // Needs one label per row already in place, as it indexes labels by row. The content moves on
    // every call, but colours change only when the nearest row does.
    void show(double offset) {
        if (auto c = content.lock()) c->y = -offset;
        const std::size_t row = rowAt(offset);
        if (options.rows.empty() || highlighted == row) return;
        if (highlighted)
            if (auto old = labels[*highlighted].lock()) old->color = kRowColor;
        if (auto now = labels[row].lock()) now->color = kSelectedColor;
        highlighted = row;
    }

    void selectRow(std::size_t row, double timeMs) {
        wheelPending = 0;
        scroll.scrollTo(static_cast<double>(std::min(row, lastRow())) * rowHeight(), timeMs);
    }

    bool touch(const TouchEvent& e) {
        auto group = view.lock();
        if (!group) return false;
        const double along = group->contentToLocal({e.x, e.y}).y;
        if (e.phase == TouchPhase::Began) wheelPending = 0;
        const auto follow = scroll.follow(e, along);
        if (follow == KineticScroll::Follow::Tapped) tapAt(along);
        return follow != KineticScroll::Follow::NotOurs;
    }

    void tapAt(double along) {
        // With a band top of 64 and an offset of 64, a tap at 110 gives 110 / 32 = 3.4, so row 3.
        // floor keeps a tap just above row 0 negative, where a plain cast would turn it into row
        // 0.
        const double row = std::floor((along - bandTop() + scroll.offset()) / rowHeight());
        if (row < 0 || row > static_cast<double>(lastRow())) return;
        scroll.travelTo(row * rowHeight());
    }

    // A mouse wheel's notch turns one row, however many points the platform makes of it; a
    // touchpad's small steps add up, a row per row height.
    bool wheel(const WheelEvent& e) {
        if (scroll.hasFinger()) return true;
        const double h = rowHeight();
        double rows = 0;
        if (e.pages != 0) {
            // A page of a wheel is its next row, as a notch is.
            rows = e.pages > 0 ? 1 : -1;
            wheelPending = 0;
        } else if (std::abs(e.dy) >= h / 2) {
            rows = e.dy > 0 ? 1 : -1;
            wheelPending = 0;
        } else {
            wheelPending += e.dy;
            rows = std::trunc(wheelPending / h);
            wheelPending -= rows * h;
        }
        if (rows != 0) scroll.travelTo((static_cast<double>(rowAt(scroll.restingOffset())) + rows) * h);
        return true;
    }
};

std::optional<std::size_t> PickerWheel::selectedRow() const {
    auto state = live();
    if (!state || state->options.rows.empty()) return std::nullopt;
    return state->rowAt(state->scroll.restingOffset());
}

std::string PickerWheel::selectedText() const {
    const auto row = selectedRow();
    return row ? live()->options.rows[*row] : std::string();
}

void PickerWheel::selectRow(std::size_t row, double timeMs) const {
    if (auto state = live()) state->selectRow(row, timeMs);
}

std::shared_ptr<Group> PickerWheel::group() const {
    auto state = live();
    return state ? state->view.lock() : nullptr;
}

std::shared_ptr<PickerWheelState> PickerWheel::live() const {
    auto state = state_.lock();
    return state && !state->view.expired() ? state : nullptr;
}

PickerWheel newPickerWheel(Engine& engine, Group& parent, PickerWheelSpec options) {
    auto [view, content] = newScrollWindow(
        parent, {options.left, options.top, options.left + options.width, options.top + options.height},
        Color::white());
    auto state = std::make_shared<PickerWheelState>(engine, std::move(options));
    state->view = weak(view);
    state->content = weak(content);

    // options has been moved from by now, so the state's copy is read.
    const PickerWheelSpec& shown = state->options;
    const double h = state->rowHeight();
    const double bandTop = state->bandTop();
    for (std::size_t i = 0; i < shown.rows.size(); ++i) {
        auto label = newText(*content, shown.rows[i], shown.textInset, bandTop + h * static_cast<double>(i) + h / 2,
                             {.size = shown.fontSize});
        label->anchorX = 0;
        label->color = kRowColor;
        state->labels.push_back(weak(label));
    }
    // The lines belong to the view, not the content, so they stay put while the rows slide.
    for (const double y : {bandTop, bandTop + h - 1}) {
        auto line = newRect(*view, 0, y, shown.width, 1);
        line->anchorX = line->anchorY = 0;
        line->fill = kBandLineColor;
    }

    state->scroll.setRest([h](double y) { return std::round(y / h) * h; });
    // The largest offset puts the last row in the band: five rows of 32 stop at 128.
    state->scroll.setMaxOffset(h * static_cast<double>(state->lastRow()));
    state->scroll.attach(view, scrollTick(state));
    state->selectRow(shown.startRow, 0);
    view->addTouchListener([state](const TouchEvent& e) { return state->touch(e); });
    view->addWheelListener([state](const WheelEvent& e) { return state->wheel(e); });
    return PickerWheel(state);
}

}  // namespace engine

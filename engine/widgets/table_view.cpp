#include "table_view.h"

#include "kinetic_scroll.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Rows further out of view than this are removed; rows are made as soon as they are in view.
// The gap keeps a row that wobbles at the edge from being made and removed frame after frame.
constexpr double kKeepMargin = 60;

// The rows' numbers as runs of rows alike (the same height and colours) whose data count up by
// one, so that a long list of rows alike costs one run, not its rows.
class RowRuns {
public:
    std::size_t size() const { return count_; }

    // Appends `count` rows like `look`, their data counting up from look.data.
    void append(const TableRowSpec& look, std::size_t count) {
        if (count == 0) return;
        if (!runs_.empty() && continues(runs_.back(), look)) {
            runs_.back().count += count;
        } else {
            runs_.push_back({look, count_, count});
        }
        count_ += count;
    }

    TableRowSpec operator[](std::size_t index) const {
        const auto run = std::prev(std::upper_bound(runs_.begin(), runs_.end(), index,
                                                    [](std::size_t i, const Run& r) { return i < r.first; }));
        TableRowSpec row = run->look;
        row.data += static_cast<std::int64_t>(index - run->first);
        return row;
    }

    void clear() {
        runs_.clear();
        count_ = 0;
    }

private:
    struct Run {
        TableRowSpec look;  // the first row's
        std::size_t first;
        std::size_t count;
    };

    static bool continues(const Run& run, const TableRowSpec& row) {
        return row.height == run.look.height && row.color == run.look.color &&
               row.pressedColor == run.look.pressedColor && row.lineColor == run.look.lineColor &&
               row.data == run.look.data + static_cast<std::int64_t>(run.count);
    }

    std::vector<Run> runs_;
    std::size_t count_ = 0;
};

}  // namespace

// Lives as long as the view's touch listener. Every way into it (the listener, the motion's
// timer, a handle's call) holds it for the length of the call, so a callback that removes the
// view cannot pull it away mid-call.
struct TableViewState {
    TableViewState(Engine& e, TableViewSpec s)
        : options(std::move(s)), scroll(e, [this](double) { layout(); }) {}

    TableViewSpec options;
    Weak<Group> view;
    Weak<Group> content;

    RowRuns rows;
    std::vector<double> tops{0};  // where each row starts; the last entry is the content's height
    std::size_t first = 0;        // the index of live.front()
    std::vector<Weak<Group>> live;  // the rows that exist, first to last

    bool layingOut = false;
    bool layoutAgain = false;

    KineticScroll scroll;

    double offset() const { return scroll.offset(); }
    void fitScroll() { scroll.setMaxOffset(tops.back() - options.height); }

    TableRow info(std::size_t index) const {
        const TableRowSpec row = rows[index];
        return {index, row.data, options.width, row.height};
    }

    // The rows that reach into [top, bottom) of the content.
    std::pair<std::size_t, std::size_t> rowsBetween(double top, double bottom) const {
        const auto starts = tops.begin();
        const auto ends = tops.begin() + 1;
        const auto a = static_cast<std::size_t>(std::upper_bound(ends, tops.end(), top) - ends);
        const auto b = static_cast<std::size_t>(std::lower_bound(starts, tops.end() - 1, bottom) - starts);
        return {a, std::max(a, b)};
    }

    void insertRows(TableRowSpec look, std::size_t count) {
        look.height = std::max(0.0, look.height);
        rows.append(look, count);
        tops.reserve(tops.size() + count);
        for (std::size_t i = 0; i < count; ++i) tops.push_back(tops.back() + look.height);
        fitScroll();
        layout();
    }

    void deleteAllRows() {
        scroll.stop();
        for (const auto& row : live) drop(row);
        live.clear();
        first = 0;
        rows.clear();
        tops.assign(1, 0);
        fitScroll();
        layout();
    }

    // Makes the rows in view and removes those out of it. A render callback that changes the
    // table asks for another pass instead of running one inside this one.
    void layout() {
        if (layingOut) {
            layoutAgain = true;
            return;
        }
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{layingOut};
        layingOut = true;
        do {
            layoutAgain = false;
            layoutOnce();
        } while (layoutAgain && !view.expired());
    }

    void layoutOnce() {
        auto group = content.lock();
        if (!group) return;
        const double offset = this->offset();
        group->y = -offset;
        const auto [wantFirst, wantEnd] = rowsBetween(offset, offset + options.height);
        const auto [keepFirst, keepEnd] = rowsBetween(offset - kKeepMargin, offset + options.height + kKeepMargin);
        while (!live.empty() && first < keepFirst) {
            drop(live.front());
            live.erase(live.begin());
            ++first;
        }
        while (!live.empty() && first + live.size() > keepEnd) {
            drop(live.back());
            live.pop_back();
        }
        if (live.empty()) first = wantFirst;
        while (first > wantFirst) {
            --first;
            live.insert(live.begin(), Weak<Group>());
            if (!render(*group, first, live.front())) return;
        }
        while (first + live.size() < wantEnd) {
            live.emplace_back();
            if (!render(*group, first + live.size() - 1, live.back())) return;
        }
    }

    static void drop(const Weak<Group>& row) {
        if (auto r = row.lock()) r->removeSelf();
    }

    // False when the callback changed the table or removed the view, so the pass must stop.
    bool render(Group& into, std::size_t index, Weak<Group>& slot) {
        const TableRowSpec rowSpec = rows[index];
        auto row = newGroup(into);
        row->y = tops[index];
        if (rowSpec.color) {
            auto fill = newRect(*row, 0, 0, options.width, rowSpec.height);
            fill->anchorX = fill->anchorY = 0;
            fill->fill = *rowSpec.color;
        }
        std::shared_ptr<Rect> line;
        if (rowSpec.lineColor) {
            line = newRect(*row, 0, rowSpec.height - 1, options.width, 1);
            line->anchorX = line->anchorY = 0;
            line->fill = *rowSpec.lineColor;
        }
        slot = weak(row);
        if (options.onRowRender) options.onRowRender(row, info(index));
        if (line) row->toFront(*line);
        return !layoutAgain && !view.expired();
    }

    bool inside(Point local) const {
        return local.x >= 0 && local.x <= options.width && local.y >= 0 && local.y <= options.height;
    }

    std::optional<std::size_t> rowAt(double localY) const {
        const double y = localY + offset();
        if (y < 0 || y >= tops.back()) return std::nullopt;
        return static_cast<std::size_t>(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin() - 1);
    }

    void tapAt(double localY) {
        const auto index = rowAt(localY);
        if (index && options.onRowTouch) options.onRowTouch(info(*index), TouchPhase::Ended);
    }

    // The background of the row under a finger that came down, shown pressed.
    void press(double localY) {
        const auto index = rowAt(localY);
        if (!index || *index < first || *index >= first + live.size()) return;
        const TableRowSpec rowStyle = rows[*index];
        auto row = live[*index - first].lock();
        if (!rowStyle.color || !rowStyle.pressedColor || !row || row->children().empty()) return;
        // render() puts the background first.
        const auto& back = row->children().front();
        if (back->kind() != Kind::Rect) return;
        auto fill = std::static_pointer_cast<Rect>(back);
        fill->fill = *rowStyle.pressedColor;
        pressed = weak(fill);
        unpressed = *rowStyle.color;
    }

    void unpress() {
        if (auto fill = pressed.lock()) fill->fill = unpressed;
        pressed = {};
    }

    bool touch(const TouchEvent& e) {
        auto group = view.lock();
        if (!group) return false;
        const Point local = group->contentToLocal({e.x, e.y});
        const bool freshFinger = e.phase == TouchPhase::Began && !scroll.hasFinger();
        const auto follow = scroll.follow(e, local.y);
        if (freshFinger && scroll.holds(e.id) && inside(local))
            press(local.y);
        else if (!scroll.hasFinger() || scroll.dragging())
            unpress();
        if (follow == KineticScroll::Follow::Tapped && inside(local)) tapAt(local.y);
        return follow != KineticScroll::Follow::NotOurs;
    }

    Weak<Rect> pressed;
    Color unpressed;

    bool wheel(const WheelEvent& e) {
        double dy = e.dy;
        if (e.pages != 0) {
            auto group = view.lock();
            const Bounds b = group ? group->contentBounds() : Bounds{0, 0, 0, options.height};
            // The row at the edge the list moves away from stays in view.
            const auto [first, end] = rowsBetween(scroll.offset(), scroll.offset() + 1);
            const double row = first < rows.size() ? rows[first].height : 0;
            dy = pageDistance(e.pages, b.yMin, b.yMin + options.height, e.screenHeight, row);
        }
        scroll.wheel(dy);
        return true;
    }
};

void TableView::insertRow(TableRowSpec row) const {
    if (auto state = live()) state->insertRows(row, 1);
}

void TableView::insertRows(std::size_t count, TableRowSpec look) const {
    if (auto state = live()) state->insertRows(look, count);
}

void TableView::deleteAllRows() const {
    if (auto state = live()) state->deleteAllRows();
}

std::size_t TableView::rowCount() const {
    auto state = live();
    return state ? state->rows.size() : 0;
}

void TableView::scrollToY(double y, double timeMs) const {
    if (auto state = live()) state->scroll.scrollTo(y, timeMs);
}

double TableView::contentOffset() const {
    auto state = live();
    return state ? state->offset() : 0;
}

std::shared_ptr<Group> TableView::group() const {
    auto state = live();
    return state ? state->view.lock() : nullptr;
}

std::shared_ptr<TableViewState> TableView::live() const {
    auto state = state_.lock();
    return state && !state->view.expired() ? state : nullptr;
}

TableView newTableView(Engine& engine, Group& parent, TableViewSpec options) {
    auto [view, content] = newScrollWindow(
        parent, {options.left, options.top, options.left + options.width, options.top + options.height},
        options.background);

    auto state = std::make_shared<TableViewState>(engine, std::move(options));
    state->view = weak(view);
    state->content = weak(content);
    state->scroll.attach(view, scrollTick(state));
    view->addTouchListener([state](const TouchEvent& e) { return state->touch(e); });
    view->addWheelListener([state](const WheelEvent& e) { return state->wheel(e); });
    return TableView(state);
}

}  // namespace engine

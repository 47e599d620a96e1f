#include "table_view.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Rows further out of view than this are removed; rows are made as soon as they are in view.
// The gap keeps a row that wobbles at the edge from being made and removed frame after frame.
constexpr double kKeepMargin = 60;
// Scrolling motions step once per frame of a 60 Hz display.
constexpr double kTickMs = 1000.0 / 60;
// A release faster than this (points per ms) glides on, slowing down evenly for at most
// kMaxGlideMs: the glide covers speed × time / 2.
constexpr double kMinGlideSpeed = 0.05;
constexpr double kDeceleration = 0.004;
constexpr double kMaxGlideMs = 600;
// A finger that rested this long before lifting does not glide.
constexpr double kRestMs = 100;

double easeOut(double k) { return k * (2 - k); }

}  // namespace

// Lives as long as the view's touch listener. Every way into it (the listener, the motion's
// timer, a handle's call) holds it for the length of the call, so a callback that removes the
// view cannot pull it away mid-call.
struct TableViewState : std::enable_shared_from_this<TableViewState> {
    struct Motion {
        double from, to, start, time;
    };
    struct Finger {
        int id = 0;
        Point start;             // content points, for the tap slop
        double startY = 0;       // the view's own coordinates, for the drag
        double startOffset = 0;
        bool mayTap = true;      // false when the touch stopped a motion
        bool dragging = false;
        double lastY = 0, lastMoveTime = 0;
        // The speed between the last two frames in which the finger was seen, in the view's
        // points per ms, positive downwards.
        double sampleY = 0, sampleTime = 0;
        double velocity = 0;
    };

    TableViewState(Engine& e, TableViewSpec s) : engine(e), options(std::move(s)) {}

    Engine& engine;
    TableViewSpec options;
    Weak<Group> view;
    Weak<Group> content;

    std::vector<TableRowSpec> rows;
    std::vector<double> tops{0};  // where each row starts; the last entry is the content's height
    std::size_t first = 0;        // the index of live.front()
    std::vector<Weak<Group>> live;  // the rows that exist, first to last
    double offset = 0;

    bool layingOut = false;
    bool layoutAgain = false;

    std::optional<Motion> motion;
    TimerId ticker = 0;
    std::optional<Finger> finger;

    double maxOffset() const { return std::max(0.0, tops.back() - options.height); }

    TableRow info(std::size_t index) const {
        return {index, rows[index].data, options.width, rows[index].height};
    }

    // The rows that reach into [top, bottom) of the content.
    std::pair<std::size_t, std::size_t> rowsBetween(double top, double bottom) const {
        const auto starts = tops.begin();
        const auto ends = tops.begin() + 1;
        const auto a = static_cast<std::size_t>(std::upper_bound(ends, tops.end(), top) - ends);
        const auto b = static_cast<std::size_t>(std::lower_bound(starts, tops.end() - 1, bottom) - starts);
        return {a, std::max(a, b)};
    }

    void insertRow(TableRowSpec row) {
        row.height = std::max(0.0, row.height);
        tops.push_back(tops.back() + row.height);
        rows.push_back(std::move(row));
        layout();
    }

    void deleteAllRows() {
        stopMotion();
        for (const auto& row : live) drop(row);
        live.clear();
        first = 0;
        rows.clear();
        tops.assign(1, 0);
        offset = 0;
        layout();
    }

    void setOffset(double y) {
        offset = std::clamp(y, 0.0, maxOffset());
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
        const TableRowSpec& rowSpec = rows[index];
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

    void scrollTo(double y, double time) {
        const double to = std::clamp(y, 0.0, maxOffset());
        if (time <= 0 || to == offset) {
            stopMotion();
            setOffset(to);
            return;
        }
        motion = Motion{offset, to, engine.now(), time};
        if (ticker) return;
        auto group = view.lock();
        if (!group) return;
        ticker = engine.timers().every(kTickMs, 0, group, [state = weak_from_this()] {
            if (auto s = state.lock()) s->step();
        });
    }

    void step() {
        if (!motion) return stopMotion();
        const Motion m = *motion;
        const double k = std::clamp((engine.now() - m.start) / m.time, 0.0, 1.0);
        if (k >= 1) stopMotion();
        setOffset(k >= 1 ? m.to : m.from + (m.to - m.from) * easeOut(k));
    }

    void stopMotion() {
        motion.reset();
        if (ticker) engine.timers().cancel(ticker);
        ticker = 0;
    }

    void glide(double velocity) {
        const double speed = std::abs(velocity);
        if (speed < kMinGlideSpeed) return;
        const double time = std::min(kMaxGlideMs, speed / kDeceleration);
        // A finger moving down pulls the content down: the offset shrinks.
        scrollTo(offset - velocity * time / 2, time);
    }

    bool inside(Point local) const {
        return local.x >= 0 && local.x <= options.width && local.y >= 0 && local.y <= options.height;
    }

    void track(const TouchEvent& e, Point local) {
        Finger& f = *finger;
        if (local.y != f.lastY) f.lastMoveTime = engine.now();
        f.lastY = local.y;
        if (std::hypot(e.x - f.start.x, e.y - f.start.y) >= kTapSlop) f.dragging = true;
        if (engine.now() > f.sampleTime) {
            f.velocity = (local.y - f.sampleY) / (engine.now() - f.sampleTime);
            f.sampleY = local.y;
            f.sampleTime = engine.now();
        }
        if (f.dragging) setOffset(f.startOffset - (local.y - f.startY));
    }

    void tapAt(double localY) {
        const double y = localY + offset;
        if (y < 0 || y >= tops.back()) return;
        const auto index = static_cast<std::size_t>(std::upper_bound(tops.begin(), tops.end(), y) - tops.begin() - 1);
        if (options.onRowTouch) options.onRowTouch(info(index), TouchPhase::Ended);
    }

    bool touch(const TouchEvent& e) {
        auto group = view.lock();
        if (!group) return false;
        const Point local = group->contentToLocal({e.x, e.y});
        if (e.phase == TouchPhase::Began) {
            // A row's objects may stick out over the edge; touches there are not the view's.
            if (!inside(local)) return false;
            if (finger) return true;
            const bool wasMoving = motion.has_value();
            stopMotion();
            finger = Finger{.id = e.id, .start = {e.x, e.y}, .startY = local.y, .startOffset = offset,
                            .mayTap = !wasMoving, .lastY = local.y, .lastMoveTime = engine.now(),
                            .sampleY = local.y, .sampleTime = engine.now()};
            return true;
        }
        if (!finger || finger->id != e.id) return false;
        if (e.phase == TouchPhase::Cancelled) {
            finger.reset();
            return true;
        }
        track(e, local);
        if (e.phase == TouchPhase::Moved) return true;
        const Finger f = *finger;
        finger.reset();
        if (f.dragging && engine.now() - f.lastMoveTime < kRestMs)
            glide(f.velocity);
        else if (!f.dragging && f.mayTap && inside(local))
            tapAt(local.y);
        return true;
    }
};

void TableView::insertRow(TableRowSpec row) const {
    if (auto state = live()) state->insertRow(std::move(row));
}

void TableView::deleteAllRows() const {
    if (auto state = live()) state->deleteAllRows();
}

std::size_t TableView::rowCount() const {
    auto state = live();
    return state ? state->rows.size() : 0;
}

void TableView::scrollToY(double y, double timeMs) const {
    if (auto state = live()) state->scrollTo(y, timeMs);
}

double TableView::contentOffset() const {
    auto state = live();
    return state ? state->offset : 0;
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
    auto view = newGroup(parent);
    view->x = options.left;
    view->y = options.top;
    // Drawn as nothing without a background colour, but it still takes the touches.
    auto background = newRect(*view, 0, 0, options.width, options.height);
    background->anchorX = background->anchorY = 0;
    background->fill = options.background.value_or(Color::none());
    auto content = newGroup(*view);

    auto state = std::make_shared<TableViewState>(engine, std::move(options));
    state->view = weak(view);
    state->content = weak(content);
    view->addTouchListener([state](const TouchEvent& e) { return state->touch(e); });
    return TableView(state);
}

}  // namespace engine

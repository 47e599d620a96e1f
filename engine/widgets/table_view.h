// A vertical list of rows of given heights, rendered on demand. The view keeps only numbers per
// row (height, colours, the pressed look, the screen's data number, where the row starts); a row becomes display
// objects when it comes into view, through onRowRender, and is removed with everything in it
// once it is out of view by more than a small margin. A list of 10,000 rows therefore costs what
// its visible rows cost, and a row's late work (a picture download holding a weak handle to the
// row's group) does nothing once the row has scrolled away.
//
// Dragging scrolls the rows, clamped to the content, with a short deceleration after a quick
// release, on the engine's clock. A release that moved less than kTapSlop points is a tap and
// reaches onRowTouch with TouchPhase::Ended; a drag never does. The view takes every touch that
// begins inside it. The mouse wheel scrolls it with the same bounds and deceleration.
//
// The view clips its rows: a row partly in view shows only its part inside the view and takes
// touches only there.
//
// Dos and don'ts:
// - Build a row's objects only in onRowRender, into the group it is given, positioned from the
//   row's top-left corner; never keep that group past the call except as a weak handle.
// - onRowRender builds its row and nothing else. onRowTouch may change the table (delete every
//   row and insert new ones, scroll) and may remove the view.
// - Keep the TableView handle, not the group; the handle does nothing once the view is gone,
//   and holding it in the view's own callbacks keeps nothing alive.
#pragma once

#include "../display.h"
#include "../engine.h"
#include "../touch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

struct TableRowSpec {
    double height = 45;
    std::optional<Color> color;      // the row's background, over its full size
    // The background while a finger is down on the row, until it lifts or drags (a row with a
    // background only).
    std::optional<Color> pressedColor;
    std::optional<Color> lineColor;  // a separator line, 1 point high, at the row's bottom
    std::int64_t data = 0;           // the screen's own number, e.g. the record the row shows
};

// What the callbacks learn about a row.
struct TableRow {
    std::size_t index = 0;
    std::int64_t data = 0;
    double width = 0;
    double height = 0;
};

struct TableViewSpec {
    double left = 0;
    double top = 0;
    double width = 320;
    double height = 400;
    std::optional<Color> background;
    // Builds the row's objects into `row`; a late completion keeps only weak(row).
    std::function<void(const std::shared_ptr<Group>& row, const TableRow& info)> onRowRender;
    std::function<void(const TableRow& row, TouchPhase phase)> onRowTouch;
};

struct TableViewState;

class TableView {
public:
    TableView() = default;
    explicit TableView(std::weak_ptr<TableViewState> state) : state_(std::move(state)) {}

    // Appends a row below the last one; it is rendered at once when it is in view.
    void insertRow(TableRowSpec row) const;
    // Appends `count` rows like `look` below the last one, their data counting up from
    // look.data (a list's rows numbered by their records); those in view are rendered once, after
    // all are in. A long list of rows alike costs the view a number per row: where each starts.
    void insertRows(std::size_t count, TableRowSpec look) const;
    // Removes every row and scrolls back to the top.
    void deleteAllRows() const;
    std::size_t rowCount() const;
    // Scrolls so that the content's y sits at the view's top, clamped to the content; at once
    // when timeMs is 0, otherwise easing out over timeMs.
    void scrollToY(double y, double timeMs = 0) const;
    // How far the content is scrolled up: 0 at the top.
    double contentOffset() const;
    // The view's group, placed at (left, top) in the parent; nothing once it is removed.
    std::shared_ptr<Group> group() const;

private:
    std::shared_ptr<TableViewState> live() const;

    std::weak_ptr<TableViewState> state_;
};

TableView newTableView(Engine& engine, Group& parent, TableViewSpec options);

}  // namespace engine

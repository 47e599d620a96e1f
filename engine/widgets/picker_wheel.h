// A one-column picker wheel: rows of text that turn under a selection band in the middle of
// the wheel. Dragging turns it with momentum, a tap on a row turns it to that row, the mouse
// wheel turns it a row per notch (a touchpad's small steps a row per row height), and it always
// comes to rest with a row centred in the band: that row is the selected one. Rows beyond the
// wheel's window are clipped; a start row past the end selects the last row.
//
// Dos and don'ts:
// - Keep the PickerWheel handle, not its group; the handle does nothing once the wheel is gone.
// - The selection a screen reads is the row at rest; while the wheel still turns, selectedRow()
//   is the row it will stop on.
#pragma once

#include "../display.h"
#include "../engine.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct PickerWheelSpec {
    double left = 0;
    double top = 0;
    double width = 320;
    double height = 160;
    double rowHeight = 32;
    double fontSize = 14;
    // Where the rows' text starts, from the wheel's left edge (the text is left-aligned).
    double textInset = 20;
    std::vector<std::string> rows;
    std::size_t startRow = 0;
};

struct PickerWheelState;

class PickerWheel {
public:
    PickerWheel() = default;
    explicit PickerWheel(std::weak_ptr<PickerWheelState> state) : state_(std::move(state)) {}

    // Nothing for a wheel without rows or once the wheel is gone.
    std::optional<std::size_t> selectedRow() const;
    std::string selectedText() const;
    // Turns to the row (clamped to the rows), at once when timeMs is 0.
    void selectRow(std::size_t row, double timeMs = 0) const;
    std::shared_ptr<Group> group() const;

private:
    std::shared_ptr<PickerWheelState> live() const;

    std::weak_ptr<PickerWheelState> state_;
};

PickerWheel newPickerWheel(Engine& engine, Group& parent, PickerWheelSpec options);

}  // namespace engine

// A tab bar drawn from display objects: a background picture, a row of tabs (a label and/or a
// picture for the normal and the selected look) and a selected frame behind the selected tab.
// The frame is three pictures: the left and right pieces at their natural width, the middle
// piece stretched between them, all as high as the bar.
//
// A tab bar acts on press: the touch that begins on a tab selects it and fires its callbacks,
// also when the tab was already selected (the screen decides whether that rebuilds anything).
// setSelected() only changes the look and fires nothing, for a screen that restores a tab.
//
// Dos and don'ts:
// - Keep the TabBar handle, not the group, to change the selection later; the handle does
//   nothing once the bar is removed and holds nothing alive.
// - A press callback may remove the bar (and the screen around it); the bar touches nothing
//   of itself after calling it.
#pragma once

#include "../display.h"
#include "../engine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct TabSpec {
    // Empty: no label. The label is centred on the tab, above its picture.
    std::string label;
    Font font = Font::system();
    double labelSize = 14;
    Color labelColor = Color::white();
    std::optional<Color> labelColorSelected;  // unset: labelColor
    // Centred on the tab. Without `pictureSelected` the normal picture shows in both looks.
    std::optional<std::filesystem::path> picture;
    std::optional<std::filesystem::path> pictureSelected;
    double pictureWidth = 0;   // 0: the tab's width
    double pictureHeight = 0;  // 0: the bar's height
    std::function<void()> onPress;
};

struct SelectedFrame {
    std::filesystem::path left;
    std::filesystem::path middle;
    std::filesystem::path right;
};

struct TabBarSpec {
    double left = 0;
    double top = 0;
    double width = 320;
    double height = 49;
    // Drawn at the bar's full size.
    std::optional<std::filesystem::path> background;
    std::optional<SelectedFrame> selectedFrame;
    // The bar is cut into equal slots, one per tab; each tab is centred in its slot and is this
    // wide (0: the slot's width). The tab is its touch area and the selected frame's width.
    double tabWidth = 0;
    std::vector<TabSpec> tabs;
    // The tab selected at first; outside the tabs: none.
    int selected = 0;
    // Called for every press, after the tab's own onPress.
    std::function<void(int index)> onPress;
};

struct TabBarState;

class TabBar {
public:
    TabBar() = default;
    explicit TabBar(std::weak_ptr<TabBarState> state) : state_(std::move(state)) {}

    // Selects the tab without firing anything; an index outside the tabs selects none.
    void setSelected(int index) const;
    // The selected tab; -1 when none is, or the bar is gone.
    int selected() const;
    // The bar's group, placed at (left, top) in the parent; nothing once it is removed.
    std::shared_ptr<Group> group() const;

private:
    std::shared_ptr<TabBarState> live() const;

    std::weak_ptr<TabBarState> state_;
};

TabBar newTabBar(Engine& engine, Group& parent, TabBarSpec options);

}  // namespace engine

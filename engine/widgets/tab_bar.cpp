/*
 * Builds a bar of tabs from pictures and labels and switches them between their normal and
 * selected looks. newTabBar lays the tabs out once and stores weak handles to the drawn objects in
 * a TabBarState, which the touch listener keeps alive. A touch that begins on a tab goes through
 * tabAt() to press(), which calls select() and then the callbacks; the handle's setSelected() goes
 * to select() alone. A tab's position in the tabs vector is its index throughout.
 */
#include "tab_bar.h"

#include "../touch.h"

#include <algorithm>

namespace engine {

namespace {

struct TabLook {
    Weak<Image> picture;
    Weak<Image> pictureSelected;
    Weak<Text> label;
    Color labelColor;
    Color labelColorSelected;
    double left = 0;
    std::function<void()> onPress;
};

// A picture with its top-left corner at (x, y).
std::shared_ptr<Image> placedImage(Group& parent, const std::filesystem::path& file, double x, double y,
                                   double width, double height) {
    auto image = newImage(parent, file, width, height);
    image->anchorX = image->anchorY = 0;
    image->x = x;
    image->y = y;
    return image;
}

// The side pieces keep their own widths and the middle takes the rest: for a width of 80 and sides
// of 10 and 12 it is 58 wide, starting at 10. A side whose size is not available counts as 0, and
// sides wider than the whole leave the middle at 0 rather than negative.
void buildFrame(Group& frame, const SelectedFrame& pictures, double width, double height) {
    const double left = pictureSize(pictures.left).value_or(Size{}).width;
    const double right = pictureSize(pictures.right).value_or(Size{}).width;
    placedImage(frame, pictures.left, 0, 0, left, height);
    placedImage(frame, pictures.middle, left, 0, std::max(0.0, width - left - right), height);
    placedImage(frame, pictures.right, width - right, 0, right, height);
}

}  // namespace

// Lives as long as the bar's touch listener; holds only weak handles to the bar's objects.
struct TabBarState {
    Weak<Group> bar;
    Weak<Group> frame;
    std::vector<TabLook> tabs;
    std::function<void(int)> onPress;
    double tabWidth = 0;
    double height = 0;
    int selected = -1;

    // The tab under a point of the bar's own coordinates, or -1.
    int tabAt(Point p) const {
        if (p.y < 0 || p.y > height) return -1;
        for (size_t i = 0; i < tabs.size(); ++i) {
            // The right edge is excluded, so a point on the border of two touching tabs belongs to
            // the right one; where tabs wider than their slots overlap, the lower index wins.
            if (p.x >= tabs[i].left && p.x < tabs[i].left + tabWidth) return static_cast<int>(i);
        }
        return -1;
    }

    void select(int index) {
        selected = index >= 0 && index < static_cast<int>(tabs.size()) ? index : -1;
        if (auto f = frame.lock()) {
            f->visible = selected >= 0;
            if (selected >= 0) f->x = tabs[static_cast<size_t>(selected)].left;
        }
        for (size_t i = 0; i < tabs.size(); ++i) {
            const TabLook& tab = tabs[i];
            const bool on = static_cast<int>(i) == selected;
            auto normal = tab.picture.lock();
            auto chosen = tab.pictureSelected.lock();
            // A tab without a selected picture keeps its normal one, or its picture would vanish
            // when chosen.
            if (normal) normal->visible = !on || !chosen;
            if (chosen) chosen->visible = on;
            if (auto l = tab.label.lock()) l->color = on ? tab.labelColorSelected : tab.labelColor;
        }
    }

    // index must be a valid tab, as it is used unchecked below. Selecting first means a callback
    // that asks for the selection gets the new tab.
    void press(int index) {
        select(index);
        // Copies: a callback may remove the bar and everything that holds this state.
        const auto own = tabs[static_cast<size_t>(index)].onPress;
        const auto all = onPress;
        if (own) own();
        if (all) all(index);
    }
};

void TabBar::setSelected(int index) const {
    if (auto state = live()) state->select(index);
}

int TabBar::selected() const {
    auto state = live();
    return state ? state->selected : -1;
}

std::shared_ptr<Group> TabBar::group() const {
    auto state = live();
    return state ? state->bar.lock() : nullptr;
}

std::shared_ptr<TabBarState> TabBar::live() const {
    auto state = state_.lock();
    return state && !state->bar.expired() ? state : nullptr;
}

TabBar newTabBar(Engine&, Group& parent, TabBarSpec options) {
    auto bar = newGroup(parent);
    bar->x = options.left;
    bar->y = options.top;
    auto state = std::make_shared<TabBarState>();
    state->bar = weak(bar);
    state->onPress = std::move(options.onPress);

    // The bar takes every touch on it, also between tabs and where no picture is drawn.
    auto area = newRect(*bar, 0, 0, options.width, options.height);
    area->anchorX = area->anchorY = 0;
    area->fill = Color::none();
    if (options.background) placedImage(*bar, *options.background, 0, 0, options.width, options.height);

    const size_t count = options.tabs.size();
    // Without tabs the whole width stands in, which avoids dividing by zero.
    const double slot = count ? options.width / static_cast<double>(count) : options.width;
    const double tabWidth = options.tabWidth > 0 ? options.tabWidth : slot;
    state->tabWidth = tabWidth;
    state->height = options.height;
    // Made before the tabs so that it lies behind them.
    if (options.selectedFrame) {
        auto frame = newGroup(*bar);
        buildFrame(*frame, *options.selectedFrame, tabWidth, options.height);
        state->frame = weak(frame);
    }

    for (size_t i = 0; i < count; ++i) {
        TabSpec& tabSpec = options.tabs[i];
        TabLook look;
        // Centres the tab in its slot: a bar 320 wide with four tabs of 60 has slots of 80, so the
        // tabs start at 10, 90, 170 and 250.
        look.left = slot * static_cast<double>(i) + (slot - tabWidth) / 2;
        look.labelColor = tabSpec.labelColor;
        look.labelColorSelected = tabSpec.labelColorSelected.value_or(tabSpec.labelColor);
        look.onPress = std::move(tabSpec.onPress);

        auto tab = newGroup(*bar);
        tab->x = look.left;
        const double cx = tabWidth / 2, cy = options.height / 2;
        const double pw = tabSpec.pictureWidth > 0 ? tabSpec.pictureWidth : tabWidth;
        const double ph = tabSpec.pictureHeight > 0 ? tabSpec.pictureHeight : options.height;
        const auto centredImage = [&](const std::filesystem::path& file) {
            auto image = newImage(*tab, file, pw, ph);
            image->x = cx;
            image->y = cy;
            return weak(image);
        };
        if (tabSpec.picture) look.picture = centredImage(*tabSpec.picture);
        if (tabSpec.pictureSelected) look.pictureSelected = centredImage(*tabSpec.pictureSelected);
        if (!tabSpec.label.empty()) {
            auto label = newText(*tab, tabSpec.label, cx, cy, {tabSpec.font, tabSpec.labelSize});
            look.label = weak(label);
        }
        state->tabs.push_back(std::move(look));
    }
    // Must follow the loop: select() checks the index against the tabs stored so far, and before
    // the loop it would choose none.
    state->select(options.selected);
    bar->addTouchListener([state](const TouchEvent& e) {
        auto self = state->bar.lock();
        // Later phases are taken too but do nothing, so a tab reacts once per touch.
        if (!self || e.phase != TouchPhase::Began) return true;
        if (const int index = state->tabAt(self->contentToLocal({e.x, e.y})); index >= 0) state->press(index);
        return true;
    });
    return TabBar(state);
}

}  // namespace engine

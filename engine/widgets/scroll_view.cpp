#include "scroll_view.h"

#include "kinetic_scroll.h"

#include <utility>

namespace engine {

// Lives as long as the view's listeners. Every way into it (a listener, the motion's timer, a
// handle's call) holds it for the length of the call, so a callback that removes the view
// cannot pull it away mid-call.
// What a page key leaves in view of the part that showed, in a view without rows.
constexpr double kPageOverlap = 40;

struct ScrollViewState {
    ScrollViewState(Engine& e, ScrollViewSpec s)
        : options(std::move(s)), scroll(e, [this](double offset) {
              if (auto c = content.lock()) c->y = -offset;
          }) {}

    ScrollViewSpec options;
    Weak<Group> view;
    Weak<Group> content;
    std::optional<double> contentHeight;
    KineticScroll scroll;

    // The screen adds to the content whenever it likes; the bounds are taken afresh whenever
    // a scroll starts.
    void fit() {
        double bottom = contentHeight.value_or(0);
        if (!contentHeight) {
            auto c = content.lock();
            if (c && c->numChildren() > 0) bottom = c->childBounds().yMax;
        }
        scroll.setMaxOffset(bottom - options.height);
    }

    void scrollTo(double y, double timeMs) {
        fit();
        scroll.scrollTo(y, timeMs);
    }

    // Every touch in the view comes here: through the view's own listener when the touch began
    // on nothing that takes touches, and through its interceptor (`watching`) while a child
    // holds it. Returns whether the view takes the touch: always when it came through the
    // listener, once it has become a drag when a child holds it.
    bool touch(const TouchEvent& e, bool watching) {
        if (options.onTouch) options.onTouch(e.phase);
        auto group = view.lock();
        if (!group) return false;
        const double along = group->contentToLocal({e.x, e.y}).y;
        if (e.phase == TouchPhase::Began) {
            if (scroll.hasFinger()) return !watching;
            // A touch that stops a glide is no tap, not even on a child.
            const bool stopsMotion = scroll.moving();
            fit();
            scroll.press(e, along);
            return !watching || stopsMotion;
        }
        if (!scroll.holds(e.id)) return !watching;
        if (e.phase == TouchPhase::Moved) {
            scroll.move(e, along);
            return !watching || scroll.dragging();
        }
        if (e.phase == TouchPhase::Ended) return scroll.lift(e, along).dragged || !watching;
        scroll.cancelFinger();
        return !watching;
    }

    bool wheel(const WheelEvent& e) {
        fit();
        double dy = e.dy;
        if (e.pages != 0) {
            // A form has no rows: a line of text's worth stays in view.
            auto group = view.lock();
            const Bounds b = group ? group->contentBounds() : Bounds{0, 0, 0, options.height};
            dy = pageDistance(e.pages, b.yMin, b.yMin + options.height, e.screenHeight, kPageOverlap);
        }
        scroll.wheel(dy);
        return true;
    }
};

std::shared_ptr<Group> ScrollView::content() const {
    auto state = live();
    return state ? state->content.lock() : nullptr;
}

void ScrollView::setContentHeight(double height) const {
    if (auto state = live()) {
        state->contentHeight = height;
        state->fit();
    }
}

void ScrollView::scrollToY(double y, double timeMs) const {
    if (auto state = live()) state->scrollTo(y, timeMs);
}

double ScrollView::contentOffset() const {
    auto state = live();
    return state ? state->scroll.offset() : 0;
}

double ScrollView::maxContentOffset() const {
    auto state = live();
    if (!state) return 0;
    state->fit();
    return state->scroll.maxOffset();
}

std::shared_ptr<Group> ScrollView::group() const {
    auto state = live();
    return state ? state->view.lock() : nullptr;
}

std::shared_ptr<ScrollViewState> ScrollView::live() const {
    auto state = state_.lock();
    return state && !state->view.expired() ? state : nullptr;
}

ScrollView newScrollView(Engine& engine, Group& parent, ScrollViewSpec options) {
    auto [view, content] = newScrollWindow(
        parent, {options.left, options.top, options.left + options.width, options.top + options.height},
        options.background);

    auto state = std::make_shared<ScrollViewState>(engine, std::move(options));
    state->view = weak(view);
    state->content = weak(content);
    state->scroll.attach(view, scrollTick(state));
    view->addTouchListener([state](const TouchEvent& e) { return state->touch(e, false); });
    view->setTouchInterceptor([state](const TouchEvent& e) { return state->touch(e, true); });
    view->addWheelListener([state](const WheelEvent& e) { return state->wheel(e); });
    return ScrollView(state);
}

}  // namespace engine

/*
 * Builds a button as a group with a face and a label, and puts one touch listener on the group.
 * The listener repaints the two parts as the finger moves on and off, calls onPress at once, and
 * calls onRelease only if the finger lifts inside the visible part.
 */
#include "button.h"

#include "../touch.h"

namespace engine {

std::shared_ptr<Group> newButton(Engine&, Group& parent, double x, double y, ButtonSpec options) {
    auto button = newGroup(parent);
    button->x = x;
    button->y = y;

    // With a picture, rect stays null, so look() changes only the label's colour.
    std::shared_ptr<DisplayObject> face;
    std::shared_ptr<Rect> rect;
    if (options.picture) {
        face = newImage(*button, *options.picture, options.width, options.height);
    } else {
        rect = newRect(*button, 0, 0, options.width, options.height);
        rect->fill = options.fill;
        rect->stroke = options.stroke;
        rect->strokeWidth = options.strokeWidth;
        rect->cornerRadius = options.cornerRadius;
        rect->hitTestable = true;
        face = rect;
    }
    auto label = newText(*button, options.label, 0, 0, {options.font, options.fontSize});
    label->color = options.labelColor;

    auto look = [rect = weak(rect), label = weak(label), options](bool pressed) {
        if (auto r = rect.lock()) r->fill = pressed ? options.fillPressed : options.fill;
        if (auto l = label.lock()) l->color = pressed ? options.labelColorPressed : options.labelColor;
    };
    // The button stores this listener, so capturing a shared pointer to the button would form a
    // cycle that keeps it alive.
    button->addTouchListener([self = weak(button), look, options](const TouchEvent& e) {
        // The locked pointer also keeps the button alive while a handler runs, even if the handler
        // removes it.
        auto button = self.lock();
        if (!button) return true;
        // A button half scrolled out of its window counts only its shown part as inside.
        const auto shown = visibleBounds(*button);
        const bool inside = shown && shown->contains({e.x, e.y});
        switch (e.phase) {
            case TouchPhase::Began:
                look(true);
                if (options.onPress) options.onPress();
                break;
            case TouchPhase::Moved: look(inside); break;
            case TouchPhase::Ended:
                look(false);
                if (inside && options.onRelease) options.onRelease();
                break;
            case TouchPhase::Cancelled: look(false); break;
        }
        return true;
    });
    return button;
}

}  // namespace engine

#include "button.h"

#include "../touch.h"

namespace engine {

std::shared_ptr<Group> newButton(Engine&, Group& parent, double x, double y, ButtonSpec spec) {
    auto button = newGroup(parent);
    button->x = x;
    button->y = y;

    std::shared_ptr<DisplayObject> face;
    std::shared_ptr<Rect> rect;
    if (spec.picture) {
        face = newImage(*button, *spec.picture, spec.width, spec.height);
    } else {
        rect = newRect(*button, 0, 0, spec.width, spec.height);
        rect->fill = spec.fill;
        rect->stroke = spec.stroke;
        rect->strokeWidth = spec.strokeWidth;
        rect->cornerRadius = spec.cornerRadius;
        rect->hitTestable = true;
        face = rect;
    }
    auto label = newText(*button, spec.label, 0, 0, {spec.font, spec.fontSize});
    label->color = spec.labelColor;

    auto look = [rect = weak(rect), label = weak(label), spec](bool pressed) {
        if (auto r = rect.lock()) r->fill = pressed ? spec.fillPressed : spec.fill;
        if (auto l = label.lock()) l->color = pressed ? spec.labelColorPressed : spec.labelColor;
    };
    button->addTouchListener([self = weak(button), look, spec](const TouchEvent& e) {
        auto button = self.lock();
        if (!button) return true;
        const bool inside = button->contentBounds().contains({e.x, e.y});
        switch (e.phase) {
            case TouchPhase::Began:
                look(true);
                if (spec.onPress) spec.onPress();
                break;
            case TouchPhase::Moved: look(inside); break;
            case TouchPhase::Ended:
                look(false);
                if (inside && spec.onRelease) spec.onRelease();
                break;
            case TouchPhase::Cancelled: look(false); break;
        }
        return true;
    });
    return button;
}

}  // namespace engine

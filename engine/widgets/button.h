// A push button drawn from display objects: a rounded rectangle (or a picture) with a centred
// label. It looks pressed while the finger is on it and acts on release inside its bounds.
#pragma once

#include "../display.h"
#include "../engine.h"

#include <functional>
#include <string>

namespace engine {

struct ButtonSpec {
    std::string label;
    double width = 100;
    double height = 40;
    double cornerRadius = 0;
    Color fill = Color::white();
    Color fillPressed = Color::white();
    Color stroke = Color::none();
    double strokeWidth = 0;
    Color labelColor = Color::black();
    Color labelColorPressed = Color::black();
    Font font = Font::system();
    double fontSize = 14;
    // Drawn instead of the rectangle when set.
    std::optional<std::filesystem::path> picture;
    std::function<void()> onPress;
    std::function<void()> onRelease;
};

// The button is a group whose origin is its centre, placed at (x, y) in the parent; its
// children are the face and the label.
std::shared_ptr<Group> newButton(Engine& engine, Group& parent, double x, double y, ButtonSpec options);

}  // namespace engine

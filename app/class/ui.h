// The screen kit: the navigation bar every screen puts at its top, the back control on it, and
// the moves between screens. The bar's geometry is the reference from which screens lay out
// their content: everything below it starts at navigationBarBottom().
#pragma once

#include "engine/display.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"

#include <functional>
#include <optional>
#include <string>

namespace orvani {

class App;

struct NavigationBarOptions {
    std::string title;
    std::optional<engine::Font> font;  // the bold system font when unset
    double fontSize = 20;
};

// A new group at (0, 0) holding the bar and its title; the caller inserts it where it belongs.
std::shared_ptr<engine::Group> newNavigationBar(App& app, const NavigationBarOptions& options);
// The height of the bar's group, 64 points plus the status bar.
double navigationBarHeight(const App& app);

// The back arrow and its touch area on a bar; `onBack` runs when the finger is lifted.
void addBackControl(App& app, engine::Group& bar, std::function<void()> onBack);

// The orange action button of the account screens: white label of 16 points, corner radius 4,
// half transparent while pressed.
engine::ButtonSpec orangeButton(std::string label, double width, double height, std::function<void()> onRelease);

// The white button with a label in the brand blue, on the blue and the dark pages.
engine::ButtonSpec whiteButton(std::string label, double width, double height, std::function<void()> onRelease);

// The moves between screens, each with its effect and time.
enum class Move {
    Back,           // back to the screen this one was reached from
    Forward,        // into a detail or sub-screen
    ForwardSlow,    // the same, from the income tab and from shop registration
    OpenFromBelow,  // into a flow that opens from below
    CloseToBelow,   // out of such a flow
    Fade,           // between sign-in, home and splash, and on sign-out
};

engine::SceneOptions sceneMove(Move move, engine::Json params = engine::Json::object());
void goTo(App& app, const std::string& scene, Move move, engine::Json params = engine::Json::object());

}  // namespace orvani

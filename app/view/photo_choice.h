// One picture from the phone's photo library, as the editor and the album take it: the screen's
// own scratch file cleared, the library opened 100 ms later, and the chosen picture moved at
// once from the scratch file to the file it is uploaded from. What the agent chose and the app
// cannot use (a file that is no picture, a move that fails) gets one alert; a cancelled library
// changes nothing. Nothing happens once `owner` is removed.
#pragma once

#include "engine/display.h"

#include <functional>
#include <memory>
#include <string>

namespace orvani {

class App;

// `scratch` and `target` are names in the caches folder. `chosen` runs once `target` holds the
// chosen picture; `closed` runs whenever the library has answered (chosen or not), before it.
struct PhotoChoice {
    std::string scratch;
    std::string target;
    std::function<void()> closed;
    std::function<void()> chosen;
};

void choosePhoto(App& app, const std::shared_ptr<engine::DisplayObject>& owner, PhotoChoice choice);

// The alert for a chosen picture that could not be used.
void showUnusablePhoto(App& app);

}  // namespace orvani

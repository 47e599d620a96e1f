// view.splash: the logo for three seconds, then the automatic sign-in with the remembered
// mobile number and PIN, or the sign-in screen.
#pragma once

#include "app/api.h"
#include "engine/scene.h"

#include <memory>
#include <string>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeSplash(App& app);

// The memberlogin request for a mobile number and PIN, with the device facts of the state.
engine::Json loginRequest(const App& app, const std::string& mobile, const std::string& pin);

// What follows an accepted memberlogin, on the splash and on the sign-in screen: keeps the
// sign-in, asks for the member details and enters the home screen (or shows the update alert).
// `screen` is the content of the screen that signed in; nothing happens once it is gone.
// A reply without a usable `memToken` or `memId` counts as refused: the general alert, nothing
// stored, and false.
bool signInCompletion(App& app, const std::string& mobile, const std::string& pin, const json::Value& reply,
                      engine::Weak<engine::Group> screen);

}  // namespace orvani

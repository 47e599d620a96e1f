// The launch sequence: fills the application state, has the store open just after the first
// frame (with what the state keeps of it), loads the service client,
// enters the splash screen and installs the app-wide handlers. The platform keeps the returned
// app alive for as long as the engine runs.
#pragma once

#include "engine/engine.h"

#include <memory>

namespace orvani {

class App;

struct AppDeleter {
    void operator()(App* app) const;
};
using AppHandle = std::unique_ptr<App, AppDeleter>;

AppHandle launch(engine::Engine& engine);

}  // namespace orvani

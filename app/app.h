// The app: the state, store and service client that every screen reaches through one object.
// It lives from launch until the engine stops.
#pragma once

#include "api.h"
#include "class/db.h"
#include "class/myapp.h"
#include "engine/engine.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvani {

class App {
public:
    explicit App(engine::Engine& engine);

    engine::Engine& engine;
    engine::Platform& platform;
    MyApp myapp;
    Db db;
    // Made by the launch sequence once the build mode, host and version are in the state.
    std::optional<Api> api;

    // The dictionary text of a key in the current language.
    std::string dict(std::string_view key) const;
    void log(std::string_view line) const { platform.log(line); }
    // A native alert; `chosen` (optional) gets the index of the button.
    void alert(std::string title, std::string message, std::vector<std::string> buttons,
               std::function<void(int)> chosen = {}) const;
    // The same with the buttons that cancel and that are the default named.
    void alert(engine::AlertSpec content, std::function<void(int)> chosen) const;

    engine::Group& stage() const { return engine.stage(); }
    engine::SceneManager& scenes() const { return engine.scenes(); }
};

}  // namespace orvani

/*
 * Builds the app object around the engine's platform, closes the store at exit, and routes both
 * alert forms into one platform call.
 */
#include "app.h"

#include "language.h"

namespace orvani {

App::App(engine::Engine& e) : engine(e), platform(e.platform()), db(e.platform()) {
    engine.setSystemEventHandler([this](engine::SystemEvent event) {
        // Also drops a pending connectSoon; later reads find no file.
        if (event == engine::SystemEvent::ApplicationExit) db.closeDB();
    });
}

std::string App::dict(std::string_view key) const { return orvani::dict(key, myapp.lang); }

void App::alert(std::string title, std::string message, std::vector<std::string> buttons,
                std::function<void(int)> chosen) const {
    alert({std::move(title), std::move(message), std::move(buttons)}, std::move(chosen));
}

void App::alert(engine::AlertSpec content, std::function<void(int)> chosen) const {
    platform.showAlert(std::move(content), [chosen](int index) {
        // Calling an empty std::function would throw.
        if (chosen) chosen(index);
    });
}

}  // namespace orvani

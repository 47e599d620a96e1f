// view.lostpassword: asks the service to send a new PIN to the agent's mobile number.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeLostPassword(App& app);

}  // namespace orvani

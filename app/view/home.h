// view.home: the frame in which the signed-in agent works.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeHome(App& app);

}  // namespace orvani

// view.changepass: the signed-in agent replaces the PIN, also the one kept for the next
// automatic sign-in.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeChangePass(App& app);

}  // namespace orvani

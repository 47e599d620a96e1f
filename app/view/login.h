// view.login: sign-in with mobile number and PIN; leads to password recovery.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeLogin(App& app);

}  // namespace orvani

// view.createshop: registering a recommended shop. It opens from below the recommend page; for
// now it holds its bar and the way back, and the registration form joins it with the shop
// onboarding.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeCreateShop(App& app);

}  // namespace orvani

// view.editshop: the form with every detail of one shop, loaded afresh on every visit, saved as a
// draft or submitted for approval; its unsaved values travel to the shop album and come back.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeEditShop(App& app);

}  // namespace orvani

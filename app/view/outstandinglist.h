// view.outstandinglist: what the agent's shops still owe, summed and per shop.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeOutstandingList(App& app);

}  // namespace orvani

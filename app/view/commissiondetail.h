// view.commissiondetail: the transactions of one accounting period, day by day, with the commission earned on each.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeCommissionDetail(App& app);

}  // namespace orvani

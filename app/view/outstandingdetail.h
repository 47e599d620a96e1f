// view.outstandingdetail: the unpaid invoices of one shop.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeOutstandingDetail(App& app);

}  // namespace orvani

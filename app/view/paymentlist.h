// view.paymentlist: the commission payments received, month by month, against the commission earned.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makePaymentList(App& app);

}  // namespace orvani

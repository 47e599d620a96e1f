// view.paymentdetail: one commission payment with its deductions and the net amount.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makePaymentDetail(App& app);

}  // namespace orvani

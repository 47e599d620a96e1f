// The tab content functions of the home screen. Each draws one tab's content into `group`, a
// fresh group that the home screen owns and removes when another tab or area is chosen: x is
// the left edge, y the top of the space below the home screen's bars. A request started here
// adds its results to the group only while the group still exists.
#pragma once

#include "engine/display.h"

namespace orvani {

class App;

using TabContent = void (*)(App& app, double x, double y, engine::Group& group);

void inviteHome(App& app, double x, double y, engine::Group& group);
void inviteList(App& app, double x, double y, engine::Group& group);
void commissionlist(App& app, double x, double y, engine::Group& group);
void setting(App& app, double x, double y, engine::Group& group);

}  // namespace orvani

// view.shopalbum: the photos attached to one shop, in a grid; a photo is added from the phone's
// library and deleted after a question. Entered from the shop editor with the editor's unsaved
// form, which it carries untouched and hands back on the way out.
#pragma once

#include "engine/scene.h"

#include <memory>

namespace orvani {

class App;

std::unique_ptr<engine::Scene> makeShopAlbum(App& app);

}  // namespace orvani

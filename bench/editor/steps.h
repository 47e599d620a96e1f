// The agent's steps around the measured ones, as tour lines: signing in as the first demo
// agent on a fresh phone, the my-shops tab, a shop opened, the editor left for the list.
#pragma once

#include "engine/display.h"
#include "engine/engine.h"

#include <memory>
#include <optional>
#include <string>

namespace bench {

// The agent's newest shop comes first: the demo shops with every field filled in are at the end
// of the list, 37th to 41st, and these steps drag the list to its end, where the 39th to 41st
// show whole.
std::string toTheEndOfMyShops();
std::string signInToTheEndOfMyShops();
std::string signInToMyShops(const std::string& shop);
std::string openShop(const std::string& shop);
std::string backToMyShops(const std::string& shop);

// The editor's form, once it is built (the label of its shop-name field is in the scene).
bool editorFormBuilt(engine::Engine& engine);
// The editor scene's group; nullptr before the editor has been entered.
const engine::Group* editorView(engine::Engine& engine);
// Where a tour's tap on that shown text would land; nothing when it is not shown.
std::optional<engine::Point> shownTextCentre(engine::Engine& engine, const std::string& text);

}  // namespace bench

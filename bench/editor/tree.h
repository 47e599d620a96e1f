// Looking into the app's display tree from outside, as the benchmark's probes do between frames.
#pragma once

#include "engine/display.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace bench {

// Calls `visit` for the object and every object below it, parents first.
void walk(const engine::DisplayObject& root, const std::function<void(const engine::DisplayObject&)>& visit);

// Objects in the tree below `root`, itself included.
std::size_t countObjects(const engine::DisplayObject& root);

// The first text below `root` that reads `text`, shown or not; nothing when there is none.
std::shared_ptr<engine::Text> findText(const engine::Group& root, std::string_view text);

// The first picture below `root` drawn from a file of that name (in any folder).
std::shared_ptr<engine::Image> findImage(const engine::Group& root, std::string_view fileName);

// Handles to every object below `root`: what is still alive of them later, once the tree has
// let go of them, is what something else keeps.
std::vector<std::weak_ptr<const engine::DisplayObject>> census(const engine::Group& root);
std::size_t stillAlive(const std::vector<std::weak_ptr<const engine::DisplayObject>>& handles);

}  // namespace bench

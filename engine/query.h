// Finding what is on screen: shown texts and native fields. The test kit and the Qt tour driver
// both look things up this way, so a tour step and a test mean the same by "shown".
#pragma once

#include "display.h"
#include "text_field.h"

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

// True when the object and all its ancestors are visible, its effective alpha is above 0, it is
// still in the tree, and the part of it that no clipping group cuts off meets the content area.
bool isShown(const DisplayObject& object, Size content);

// What a native field needs for its input to be drawn: isShown, and no clipping group cuts
// any of it off (a native input cannot be drawn in part).
bool isFieldShown(const TextField& field, Size content);

// The fields whose platform input lies over the canvas: shown whole inside the content area,
// and covered by nothing drawn above them from outside their own group (a toast, a popup's
// panel), since a native input would draw over that. The field being edited keeps its input wherever it is. Every other
// shown field is drawn by the platform as pixels in its place, its text cut by its clip and
// under whatever covers it.
std::vector<std::shared_ptr<TextField>> nativeTextFields(const Group& root, Size content);

// The fields that the platform draws as pixels: shown, but with no native input over them.
std::unordered_set<const TextField*> paintedTextFields(const Group& root, Size content);

// Shown texts whose whole text equals `text`, topmost first.
std::vector<std::shared_ptr<Text>> findShownTexts(const Group& root, std::string_view text, Size content);

// Shown pictures whose file name is `name`, with or without its extension ("arrow_left" or
// "arrow_left.png"), topmost first.
std::vector<std::shared_ptr<Image>> findShownImages(const Group& root, std::string_view name, Size content);

// The middle of the largest part of the content area that something taking wheel turns (a list,
// a form) shows on, topmost first among equals; nothing when no such object is shown. A phone's
// page keys scroll this one: it has no pointer to say which.
std::optional<Point> largestWheelTaker(const Group& root, Size content);

// Native fields shown as isFieldShown says, in screen order: top to bottom, then left to right.
std::vector<std::shared_ptr<TextField>> shownTextFields(const Group& root, Size content);

}  // namespace engine

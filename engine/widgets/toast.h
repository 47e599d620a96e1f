// A toast: a short confirmation in a rounded dark box with white text, at the top centre of the
// content area just below the status bar. It sits in the engine's overlay, so it stays above
// every scene and survives a scene change; it fades out and removes itself after about two
// seconds. A new toast replaces the one still shown.
//
// Dos and don'ts:
// - Use it for confirmations that need no answer; anything the agent must act on is an alert.
// - Keep texts short: a long text wraps within the screen width and the box grows downwards.
#pragma once

#include "../engine.h"

#include <string>

namespace engine {

// How long a toast is shown at full strength, then how long it takes to fade out.
inline constexpr double kToastShowMs = 1600;
inline constexpr double kToastFadeMs = 400;

// The box's colour: the dark grey that black at 80 % makes of a white screen.
inline constexpr Color kToastFill = Color::rgb255(51, 51, 51);

void showToast(Engine& engine, std::string text);

}  // namespace engine

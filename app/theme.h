// Colours that several screens share.
#pragma once

#include "engine/geometry.h"

namespace orvani::theme {

inline constexpr engine::Color kBrandBlue = engine::Color::rgb255(0, 173, 239);
inline constexpr engine::Color kOrange = engine::Color::rgb255(252, 103, 26);
// The same three colour values as kOrange, with 0.5 as the last argument; a change to one has to
// be made in the other too.
inline constexpr engine::Color kOrangePressed = engine::Color::rgb255(252, 103, 26, 0.5);
inline constexpr engine::Color kPageGreyBlue = engine::Color::rgb255(236, 239, 244);
inline constexpr engine::Color kDarkGrey = engine::Color::rgb255(59, 61, 73);

}  // namespace orvani::theme

// Texts written into the contact sheets' HTML.
#pragma once

#include <string>

namespace shots {

// The text with &, <, > and " written as HTML entities.
std::string escapeHtml(const std::string& text);

}  // namespace shots

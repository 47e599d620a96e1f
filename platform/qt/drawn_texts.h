// What a screenshot must show in writing: every text of the display tree that is shown and that
// nothing opaque drawn above it covers (a translucent layer over it changes the colour it must
// have), the text of every native field (or its placeholder), inside the screen, and the label
// of every key of the phone's keyboard. Each comes with its box in the screenshot's pixels, for
// the pixel check of platform/shots.
#pragma once

#include "native_fields.h"
#include "screenshot.h"

#include "platform/shots/drawn_text.h"

#include <QImage>

#include <string>
#include <vector>

namespace qtplatform {

std::vector<shots::DrawnText> textsToSee(const ScreenParts& parts, QSize pixels, const NativeFields& fields);

shots::Picture toPicture(const QImage& image);

// The failures of the check on `shot`, each naming the screen, the text and its box.
std::vector<std::string> undrawnTexts(const std::string& screen, const QImage& shot, const ScreenParts& parts,
                                      const NativeFields& fields);

}  // namespace qtplatform

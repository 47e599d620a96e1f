// What a screenshot must show in writing: every text of the display tree that is shown and that
// nothing opaque drawn above it covers (a translucent layer over it changes the colour it must
// have), the text of every native field (or its placeholder), inside the screen, and the label
// of every key of the phone's keyboard. Each comes with its box in the screenshot's pixels, for
// the pixel check of platform/shots.
#pragma once

#include "alerts.h"
#include "native_fields.h"
#include "screenshot.h"

#include "platform/shots/drawn_text.h"

#include <QImage>

#include <string>
#include <vector>

namespace qtplatform {

std::vector<shots::DrawnText> textsToSee(const ScreenParts& parts, QSize pixels, const NativeFields& fields);

// While alerts are open: the newest one's title, message and button labels, each in its ink,
// with its box in the screenshot's pixels; and what the alert cannot show at all (a title or
// message the app gave it without a label of its own, a box that the screen does not hold
// whole).
struct AlertTexts {
    std::vector<shots::DrawnText> texts;
    std::vector<std::string> missing;
};
AlertTexts alertTextsToSee(const ScreenParts& parts, QSize pixels);

shots::Picture toPicture(const QImage& image);

// The failures of the check on `shot`, each naming the screen, the text and its box: the
// screen's own texts, or the newest alert's while alerts are open (they dim the screen and
// hide its middle).
std::vector<std::string> undrawnTexts(const std::string& screen, const QImage& shot, const ScreenParts& parts,
                                      const NativeFields& fields);

}  // namespace qtplatform

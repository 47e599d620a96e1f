// What the phone draws above the app, in content points: the translucent status bar and the
// activity indicator. The canvas and the screenshots both draw them with these functions.
#pragma once

#include "engine/geometry.h"

#include <QPainter>
#include <QString>

namespace qtplatform {

struct OverlayState {
    bool statusBarTranslucent = false;
    bool activityIndicator = false;
};

// A translucent strip `height` points high across the top, with the clock.
void paintStatusBar(QPainter& painter, double width, double height, const QString& clock);
// A spinning arc at the centre of the content; `turn` in [0, 1) is its rotation.
void paintActivityIndicator(QPainter& painter, engine::Size content, double turn);

}  // namespace qtplatform

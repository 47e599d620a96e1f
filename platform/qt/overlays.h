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
// Where the activity indicator stands, in content points: a dark square centred across the
// screen, a little above its middle, its lower edge 4 points above it. What a screen shows
// while it waits just below the middle (the upload overlay's "Uploading N%", 20 points below
// it) stays clear of it on every screen size.
QRectF activityIndicatorBox(engine::Size content);
// A spinning arc in that square; `turn` in [0, 1) is its rotation.
void paintActivityIndicator(QPainter& painter, engine::Size content, double turn);

}  // namespace qtplatform

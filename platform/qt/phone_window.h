// The phone-shaped window: the canvas filling it, sized at first to the device's screen scaled
// down to fit the desktop (e.g. 1080×1920 shown at 405×720), freely resizable. Escape is the
// hardware back key. Offscreen, the window is the device's full size, so that the native
// fields need no scaling in screenshots.
#pragma once

#include "canvas.h"

#include <QWidget>

namespace qtplatform {

class PhoneWindow : public QWidget {
public:
    PhoneWindow(EngineDriver& driver, QtPlatform& platform, bool offscreen);

    Canvas& canvas() { return *canvas_; }
    // The hardware back key: a "down" event, then an "up" event.
    void pressBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EngineDriver& driver_;
    Canvas* canvas_;
};

}  // namespace qtplatform

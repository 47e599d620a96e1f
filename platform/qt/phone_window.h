// The phone-shaped window: the canvas filling it, sized at first to the device's screen scaled
// down to fit the desktop (e.g. 1080×1920 shown at 405×720), freely resizable. Escape is the
// hardware back key; Page Up, Page Down, Home and End scroll the list under the pointer. Offscreen, the window is the device's full size, so that the native
// fields need no scaling in screenshots.
#pragma once

#include "canvas.h"

#include <QWidget>

namespace qtplatform {

class PhoneWindow : public QWidget {
public:
    PhoneWindow(EngineDriver& driver, QtPlatform& platform, bool offscreen);

    // Shows the window with its buffer made for the first paint, in large pages where the
    // system has them: at 1080 × 1920 the paint that first fills those 8 MB would otherwise take
    // a page fault for every 4 kB of them, a few milliseconds of the first frame.
    void showWithBuffer();

    Canvas& canvas() { return *canvas_; }
    // The hardware back key: with an alert open, that alert's cancel button, as a phone's back
    // key dismisses a dialog; otherwise a "down" event, then an "up" event to the app.
    void pressBack();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EngineDriver& driver_;
    QtPlatform& platform_;
    Canvas* canvas_;
};

}  // namespace qtplatform

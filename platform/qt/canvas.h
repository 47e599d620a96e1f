// The canvas widget: paints the display tree letterboxed into itself (after each frame, only
// what changed; a scrolled list's pixels are moved by the window's buffer), lays the native fields
// over it with the phone's keyboard below them while one is edited, draws the status bar and
// activity indicator, turns a touchscreen's touches and mouse presses into touches and
// the mouse wheel or a touchpad swipe into wheel events. As on a phone, the app takes no touches
// while an alert or the activity indicator is up, and only the first finger acts: another finger
// put down meanwhile does nothing, also after the first is lifted.
//
// The list that Page Up, Page Down, Home and End move is the scrolling widget under the place
// where the mouse pointer was last seen over the screen (moved, clicked or wheeled); over no
// list, or before the pointer was seen, it is the list that shows on the largest part of the
// screen, as a phone without a pointer would scroll it. The keys reach it as wheel events: a
// page is the part of the list that shows less one row (the list measures it), Home and End
// scroll far enough for any list to stop at its edge.
#pragma once

#include "engine_driver.h"
#include "frame_painter.h"
#include "keyboard_panel.h"
#include "letterbox.h"
#include "native_fields.h"
#include "picture_cache.h"
#include "qt_platform.h"
#include "screenshot.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QTouchEvent>
#include <QWidget>

#include <functional>
#include <optional>

namespace qtplatform {

class Canvas : public QWidget {
public:
    Canvas(EngineDriver& driver, QtPlatform& platform, QWidget* parent = nullptr);

    NativeFields& fields() { return fields_; }
    KeyboardPanel& keyboard() { return *keyboard_; }
    Letterbox letterbox() const;
    // After every frame: the fields follow the tree, and the canvas repaints.
    void afterFrame();
    void overlaysChanged();
    // A fixed clock in the status bar (tours: screenshots that do not change with the time).
    void setFixedClock(QString clock) { fixedClock_ = std::move(clock); }
    // The activity indicator's arc drawn at one turn, still (tours, for the same reason).
    void setStillSpinner(double turn) { stillSpinner_ = turn; }
    // Called at the end of every paint of the display tree with all its pictures in it, none
    // still being read or made (the start-up benchmark).
    void setAfterPaint(std::function<void()> afterPaint) { afterPaint_ = std::move(afterPaint); }
    // Whether a touch from the agent would reach the app now, and why not.
    std::optional<QString> touchBlocked();
    // Page Up, Page Down, Home or End for the list under the pointer, else the screen's largest
    // list; false for any other key.
    bool scrollByKey(int qtKey);

    // The screen at the device's pixel size, alerts included.
    QImage screenshot();
    // What the screen is made of now, as screenshot() paints it.
    ScreenParts parts();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    void layOutInputs();
    bool canMovePixels(const QRect& window) const;
    void sendTouch(engine::TouchPhase phase, QPointF at);
    void touchEvent(QTouchEvent* event);
    void sendWheel(double dy);
    void pressKey(const PanelKey& key);

    class OverlayLayer;

    EngineDriver& driver_;
    QtPlatform& platform_;
    engine::Engine& engine_;
    NativeFields fields_;
    PictureCache pictures_;
    // What changed since the last frame: that part of the window is painted again.
    FramePainter framePainter_;
    QElapsedTimer clock_;
    std::optional<double> stillSpinner_;
    QTimer animation_;  // spinner frames and the status-bar clock
    QString fixedClock_;
    // Above the native fields, as the phone's keyboard and its own overlays are.
    KeyboardPanel* keyboard_;
    OverlayLayer* overlayLayer_;
    std::optional<engine::Point> touchStart_;
    // The touchscreen finger that acts, from its press to its release.
    std::optional<int> touchPoint_;
    std::optional<engine::Point> pointer_;  // content points
    std::function<void()> afterPaint_;
};

}  // namespace qtplatform

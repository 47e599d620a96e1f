// The frames of a Qt benchmark: engine.frame at the driver's clock, then the stage painted as
// the window paints its canvas: what changed painted into the canvas's frame, then copied from
// there into a picture of the device's size and the window's format, as its paint event does.
#pragma once

#include "engine/engine.h"
#include "platform/qt/engine_driver.h"
#include "platform/qt/frame_painter.h"
#include "platform/qt/letterbox.h"
#include "platform/qt/picture_cache.h"

#include <QImage>
#include <QPainter>

namespace bench {

// The canvas's paint event: the changed pixels copied from its frame into the window.
inline void copyChanged(QImage& window, const QImage& frame, const QRegion& changed) {
    if (changed.isEmpty()) return;
    QPainter p(&window);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : changed) p.drawImage(r, frame, r);
}

class OffscreenFrames {
public:
    OffscreenFrames(engine::Engine& engine, const qtplatform::EngineDriver& driver, int pixelWidth, int pixelHeight)
        : engine_(engine),
          driver_(driver),
          pictures_(pixelWidth / engine.content().width),
          frame_(pixelWidth, pixelHeight, QImage::Format_RGB32),
          screen_(pixelWidth, pixelHeight, QImage::Format_RGB32),
          letterbox_(qtplatform::Letterbox::fit(screen_.size(), engine.content())) {}

    void frame() {
        engine_.frame(driver_.now());
        copyChanged(screen_, frame_,
                    painter_.paint(frame_, engine_.stage(), engine_.content(), letterbox_, pictures_, nullptr));
    }
    const QImage& picture() const { return screen_; }

private:
    engine::Engine& engine_;
    const qtplatform::EngineDriver& driver_;
    qtplatform::PictureCache pictures_;
    qtplatform::FramePainter painter_;
    QImage frame_;
    QImage screen_;
    qtplatform::Letterbox letterbox_;
};

}  // namespace bench

// The frames of a Qt benchmark: engine.frame at the driver's clock, then the stage painted as
// the window paints its canvas (pixels moved, what changed painted), into a picture of the
// device's size and the window's format, which stands for the window's buffer.
#pragma once

#include "engine/engine.h"
#include "platform/qt/engine_driver.h"
#include "platform/qt/frame_painter.h"
#include "platform/qt/letterbox.h"
#include "platform/qt/picture_cache.h"

#include <QImage>

namespace bench {

class OffscreenFrames {
public:
    OffscreenFrames(engine::Engine& engine, const qtplatform::EngineDriver& driver, int pixelWidth, int pixelHeight)
        : engine_(engine),
          driver_(driver),
          pictures_(pixelWidth / engine.content().width),
          screen_(pixelWidth, pixelHeight, QImage::Format_RGB32),
          letterbox_(qtplatform::Letterbox::fit(screen_.size(), engine.content())) {}

    void frame() {
        engine_.frame(driver_.now());
        painter_.paint(screen_, engine_.stage(), engine_.content(), letterbox_, pictures_, nullptr);
    }
    const QImage& picture() const { return screen_; }

private:
    engine::Engine& engine_;
    const qtplatform::EngineDriver& driver_;
    qtplatform::PictureCache pictures_;
    qtplatform::FramePainter painter_;
    QImage screen_;
    qtplatform::Letterbox letterbox_;
};

}  // namespace bench

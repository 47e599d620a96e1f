// The frames of a Qt benchmark: engine.frame at the driver's clock, then the stage painted as
// the window paints its canvas, into a picture of the device's size and the window's format.
#pragma once

#include "engine/engine.h"
#include "platform/qt/engine_driver.h"
#include "platform/qt/letterbox.h"
#include "platform/qt/picture_cache.h"
#include "platform/qt/screenshot.h"

#include <QImage>
#include <QPainter>

namespace bench {

class OffscreenFrames {
public:
    OffscreenFrames(engine::Engine& engine, const qtplatform::EngineDriver& driver, int pixelWidth, int pixelHeight)
        : engine_(engine),
          driver_(driver),
          pictures_(pixelWidth / engine.content().width),
          screen_(pixelWidth, pixelHeight, QImage::Format_RGB32),
          letterbox_(qtplatform::Letterbox::fit(screen_.size(), engine.content())) {
        parts_.stage = &engine.stage();
        parts_.content = engine.content();
    }

    void frame() {
        engine_.frame(driver_.now());
        QPainter p(&screen_);
        p.fillRect(screen_.rect(), Qt::black);
        qtplatform::paintContent(p, parts_, letterbox_, pictures_);
    }
    const QImage& picture() const { return screen_; }

private:
    engine::Engine& engine_;
    const qtplatform::EngineDriver& driver_;
    qtplatform::PictureCache pictures_;
    QImage screen_;
    qtplatform::Letterbox letterbox_;
    qtplatform::ScreenParts parts_;
};

}  // namespace bench

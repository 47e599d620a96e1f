// The desktop's phone window as the app runs in it, offscreen: the Qt platform with folders of
// its own, the engine on a 1080 × 1920 phone (320 × 569 points), the driver and the window,
// wired as the app's main does. Nothing of the app is launched: a test puts on the stage what
// it needs.
#pragma once

#include "platform/qt/engine_driver.h"
#include "platform/qt/phone_window.h"
#include "platform/qt/qt_platform.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <QBackingStore>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

namespace testkit {

class PhoneWindowTest : public ::testing::Test {
protected:
    PhoneWindowTest() {
        platform.setDriver(driver);
        platform.setWindow(&window, [this] { window.canvas().overlaysChanged(); });
        driver.setAfterFrame([this] { window.canvas().afterFrame(); });
        window.showWithBuffer();
        if (const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice()))
            bufferAtShow = buffer->constBits();
        runEvents();
    }

    // Lets the driver run what Qt queued, frames included.
    void runEvents() {
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    }
    qtplatform::Canvas& canvas() { return window.canvas(); }
    // The window pixel of a content point.
    QPoint windowPoint(double x, double y) { return canvas().letterbox().toWindow(engine::Point{x, y}).toPoint(); }

    static qtplatform::AppFolders folders(const QTemporaryDir& dir) {
        const std::filesystem::path root = dir.path().toStdString();
        return {root / "Documents", root / "caches", root / "package"};
    }

    QTemporaryDir dir;
    qtplatform::QtPlatform platform{1080, 1920, folders(dir)};
    engine::Engine engine{platform, {320, 569}};
    qtplatform::EngineDriver driver{engine};
    qtplatform::PhoneWindow window{driver, platform, true};
    // The pixels of the window's buffer as showWithBuffer left it, before any paint.
    const uchar* bufferAtShow = nullptr;
};

}  // namespace testkit

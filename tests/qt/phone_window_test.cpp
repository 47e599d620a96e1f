// The phone window: its first paint fills the buffer made when it was shown; resized to any
// shape, the screen keeps the phone's shape, centred between black bars, and the native fields
// and the keyboard follow it.
#include "phone_window_fixture.h"

#include <QBackingStore>
#include <QLineEdit>

namespace {

using PhoneWindow = testkit::PhoneWindowTest;

// Both tests cover the 320 x 569 point stage with one blue rectangle, request a frame and let the
// events run, so that colour at a pixel tells whether the screen reached it. The first then takes
// a single window through three sizes, each round starting from the layout the former left, and
// measures screen, field and keyboard against the canvas's letterbox. The second leaves the size
// alone and compares the buffer with the address the fixture noted before any paint.
TEST_F(PhoneWindow, AResizeKeepsThePhonesShapeAndTheInputsFollow) {
    auto background = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
    background->fill = engine::Color::rgb255(0, 173, 239);
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    field->keyboard = engine::Keyboard::Number;
    driver.requestFrame();
    runEvents();
    ASSERT_TRUE(canvas().fields().focusAsAgent(*field));
    runEvents();

    for (const QSize size : {QSize(900, 700), QSize(300, 1000), QSize(405, 720)}) {
        window.resize(size);
        runEvents();
        const qtplatform::Letterbox box = canvas().letterbox();
        // The smaller ratio sets the scale: at 900 x 700 that is 700 / 569, about 1.23, so the
        // screen is some 394 pixels wide with about 253 on either side.
        const QRectF screen = box.toWindow(engine::Bounds{0, 0, 320, 569});
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        EXPECT_NEAR(screen.width() / screen.height(), 320.0 / 569, 0.005) << what;
        EXPECT_NEAR(screen.center().x(), size.width() / 2.0, 0.5) << what;
        EXPECT_NEAR(screen.center().y(), size.height() / 2.0, 0.5) << what;

        auto* edit = qobject_cast<QLineEdit*>(canvas().fields().widgetFor(*field));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->geometry(), box.toWindow(field->contentBounds()).toAlignedRect()) << what;
        EXPECT_EQ(edit->font().pixelSize(), qRound(field->fontSize * box.scale())) << what;
        const QRect keyboard = canvas().keyboard().geometry();
        EXPECT_TRUE(screen.toAlignedRect().adjusted(-1, -1, 1, 1).contains(keyboard)) << what;
        // QRect::bottom() is the last row inside the rectangle, one less than the edge that QRectF
        // gives, hence the 1 added.
        EXPECT_NEAR(keyboard.bottom() + 1, screen.bottom(), 1) << what;

        // Black bars outside the screen, the screen's own colour inside it.
        const QImage shown = canvas().grab().toImage();
        // 405 x 720 is so nearly the phone's shape that no bar is left to sample, so bars thinner
        // than 2 pixels are skipped.
        const bool wide = screen.left() >= 2;
        const QPoint bar = wide ? QPoint(0, size.height() / 2) : QPoint(size.width() / 2, 0);
        if (wide || screen.top() >= 2) {
            EXPECT_EQ(shown.pixelColor(bar), QColor(Qt::black)) << what;
        }
        EXPECT_EQ(shown.pixelColor(screen.center().toPoint() + QPoint(0, -50)), QColor(0, 173, 239)) << what;
    }
}

TEST_F(PhoneWindow, TheFirstPaintFillsTheBufferMadeWhenTheWindowWasShown) {
    auto background = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
    background->fill = engine::Color::rgb255(0, 173, 239);
    driver.requestFrame();
    runEvents();
    const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(bufferAtShow, nullptr);
    // constBits does not detach the image, so equal addresses mean the same memory and not an
    // equal copy.
    EXPECT_EQ(buffer->constBits(), bufferAtShow) << "the paint made a buffer of its own";
    EXPECT_EQ(buffer->size(), QSize(1080, 1920));
    for (const QPoint at : {QPoint(0, 0), QPoint(540, 960), QPoint(1079, 1919)})
        EXPECT_EQ(buffer->pixelColor(at), QColor(0, 173, 239)) << at.x() << "," << at.y();
}

}  // namespace

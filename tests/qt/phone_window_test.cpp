// The phone window: its first paint fills the buffer made when it was shown; resized to any
// shape, the screen keeps the phone's shape, centred between black bars, and the native fields
// and the keyboard follow it; a field cut off or covered is painted, under what covers it.
#include "phone_window_fixture.h"

#include "platform/qt/letterbox.h"

#include "engine/widgets/toast.h"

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

// The pixels of `image` in `rect` that are the fields' red, or nearly; with `tinted`, any
// that red shows in, however darkened.
int redPixels(const QImage& image, const QRectF& rect, bool tinted = false) {
    int red = 0;
    const QRect pixels = rect.toAlignedRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += tinted ? c.red() > c.green() + 25 : c.red() > 200 && c.green() < 90 && c.blue() < 90;
        }
    return red;
}

// A text box cut by its list's window or by the screen's bottom edge, and a field under a
// toast, have no widget (it would show whole, and over the toast): the canvas paints their
// text, inside the window and the screen, and under the toast, which hides it. The screenshot and the window's
// own pixels both show it.
TEST_F(PhoneWindow, AFieldCutOffOrCoveredShowsItsTextAsPixelsUnderWhatCoversIt) {
    auto screen = engine::newGroup(engine.stage());
    auto background = engine::newRect(*screen, 160, 284.5, 320, 569);
    auto list = engine::newGroup(*screen);
    list->clip = engine::Bounds{0, 100, 320, 300};
    const auto field = [](engine::Group& parent, bool box, double y, const char* text) {
        auto f = box ? engine::newTextBox(parent, 160, y, 300, 60) : engine::newTextField(parent, 160, y, 300, 30);
        f->hasBackground = false;
        f->textColor = engine::Color::rgb255(255, 0, 0);
        f->fontSize = 16;
        f->setText(text);
        return f;
    };
    auto cut = field(*list, true, 290, "ปากซอยนิมมาน 9 ตรงข้ามร้านกาแฟ\nลด 25% เมื่อชำระด้วยแต้ม Orvani");
    auto low = field(*screen, true, 569, "ลด 25% เมื่อชำระด้วยแต้ม Orvani");
    auto covered = field(*screen, false, 45, "053222333 053222333 053222333");
    auto whole = field(*list, false, 150, "panid@example.com");
    engine.stage().toFront(engine.overlay());
    engine::showToast(engine, "บันทึกข้อมูลร้านค้าแล้ว");
    driver.requestFrame();
    runEvents();

    for (const auto& f : {cut, low, covered}) {
        QWidget* widget = canvas().fields().widgetFor(*f);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isHidden()) << f->text();
    }
    ASSERT_NE(canvas().fields().widgetFor(*whole), nullptr);
    EXPECT_FALSE(canvas().fields().widgetFor(*whole)->isHidden()) << "a field shown whole keeps its widget";

    const auto& toastGroup = static_cast<const engine::Group&>(*engine.overlay().children().back());
    const engine::Bounds toast = toastGroup.children().front()->contentBounds();
    const engine::Bounds field45 = covered->contentBounds();
    struct Shown {
        const char* what;
        QImage image;
        qtplatform::Letterbox box;
    };
    for (const Shown& shown : {Shown{"the screenshot", canvas().screenshot(), qtplatform::Letterbox::fit({1080, 1920}, engine.content())},
                               Shown{"the window", canvas().grab().toImage(), canvas().letterbox()}}) {
        const auto at = [&](double x0, double y0, double x1, double y1) {
            return shown.box.toWindow(engine::Bounds{x0, y0, x1, y1});
        };
        EXPECT_GT(redPixels(shown.image, at(10, 260, 310, 300)), 50) << shown.what << ": the box's lines inside the window";
        EXPECT_EQ(redPixels(shown.image, at(0, 301, 320, 330)), 0) << shown.what << ": nothing below the window";
        EXPECT_GT(redPixels(shown.image, at(10, 539, 310, 569)), 50) << shown.what << ": the box at the bottom edge";
        EXPECT_GT(redPixels(shown.image, at(10, field45.yMin, toast.xMin - 2, field45.yMax)), 20)
            << shown.what << ": the covered field's text beside the toast";
        EXPECT_EQ(redPixels(shown.image, at(toast.xMin + 1, toast.yMin + 1, toast.xMax - 1, toast.yMax - 1), true), 0)
            << shown.what << ": nothing of the field over the toast, nor through it";
    }
}

}  // namespace

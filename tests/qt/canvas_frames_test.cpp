// The window's buffer after frames that paint only what changed (and move a scrolled list's
// pixels there) holds what a fresh render of the window shows: no stale pixels, and a native
// field over a scrolling list keeps its own.
#include "phone_window_fixture.h"

#include "engine/widgets/scroll_view.h"

#include <QBackingStore>
#include <QLineEdit>

namespace {

using CanvasFrames = testkit::PhoneWindowTest;

// The first pixel where the window's buffer differs from a fresh render of the window.
std::optional<QPoint> staleIn(QWidget& window) {
    const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    if (!buffer) return QPoint(-1, -1);
    const QImage fresh = window.grab().toImage().convertToFormat(buffer->format());
    const QImage shown = buffer->copy(QRect(QPoint(), fresh.size()));
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x)
            if (fresh.pixel(x, y) != shown.pixel(x, y)) return QPoint(x, y);
    return std::nullopt;
}

TEST_F(CanvasFrames, TheWindowShowsWhatAFreshRenderShowsAfterEachFrame) {
    struct Case {
        const char* what;
        bool field;  // a native field over the list
    };
    for (const Case& c : {Case{"a list scrolled", false}, Case{"a list scrolled under a native field", true}}) {
        engine.stage().clear();
        auto page = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
        page->fill = engine::Color::white();
        const engine::ScrollView list =
            engine::newScrollView(engine, engine.stage(), {.left = 0, .top = 60.3, .width = 320, .height = 420.6});
        for (int i = 0; i < 30; ++i) {
            auto row = engine::newRect(*list.content(), 160, i * 50 + 25, 300, 44);
            row->fill = engine::Color::rgb255(20 * (i % 12), 120, 200);
            row->cornerRadius = 6;
            auto label = engine::newText(*list.content(), "แถวที่ " + std::to_string(i + 1), 40, i * 50 + 25,
                                         {engine::Font::system(), 16});
            label->anchorX = 0;
        }
        auto title = engine::newText(engine.stage(), "รายการ", 160, 30, {engine::Font::systemBold(), 20});
        title->color = engine::Color::black();
        std::shared_ptr<engine::TextField> field;
        if (c.field) field = engine::newTextField(engine.stage(), 160, 250, 200, 30);
        driver.requestFrame();
        runEvents();

        for (const double offset : {10.3, 20.6, 61.0, 61.0, 150.25, 40.0}) {
            list.scrollToY(offset);
            title->setText("รายการ " + std::to_string(static_cast<int>(offset)));
            driver.requestFrame();
            runEvents();
            const auto stale = staleIn(window);
            EXPECT_FALSE(stale) << c.what << ", scrolled to " << offset << ": at " << stale->x() << "," << stale->y();
        }
        if (field) field->removeSelf();
    }
}

}  // namespace

// The window's buffer after frames that paint only what changed (and move a scrolled list's
// pixels there) holds what a fresh render of the window shows: no stale pixels, and a native
// field over a scrolling list keeps its own; pictures that come back from the background while
// the list scrolls are painted where their rows are by then.
#include "phone_window_fixture.h"

#include "platform/qt/picture_cache.h"
#include "test_pictures.h"

#include "engine/widgets/scroll_view.h"

#include <QBackingStore>
#include <QLineEdit>

namespace {

using CanvasFrames = testkit::PhoneWindowTest;

// The first pixel where the window's buffer differs from a fresh render of the window.
std::optional<QPoint> staleIn(QWidget& window) {
    const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    // A missing buffer is reported as a difference at (-1, -1); an empty result would read as a
    // match.
    if (!buffer) return QPoint(-1, -1);
    // Both pictures need the same pixel format to be compared, and the buffer is cut to the size
    // of the fresh render, as it may be larger.
    const QImage fresh = window.grab().toImage().convertToFormat(buffer->format());
    return firstDifference(fresh, buffer->copy(QRect(QPoint(), fresh.size())));
}

// Each scroll step paints one frame and compares the whole window with a fresh render, first with
// the list alone and then with a native field lying over it. Checking after every step shows which
// move left stale pixels.
TEST_F(CanvasFrames, TheWindowShowsWhatAFreshRenderShowsAfterEachFrame) {
    struct Case {
        const char* what;
        bool field;  // a native field over the list
    };
    for (const Case& c : {Case{"a list scrolled", false}, Case{"a list scrolled under a native field", true}}) {
        engine.stage().clear();
        auto page = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
        page->fill = engine::Color::white();
        // The edges at 60.3 and 480.9 fall between whole points, so the list's border does not
        // line up with the pixel rows that a scroll moves.
        const engine::ScrollView list =
            engine::newScrollView(engine, engine.stage(), {.left = 0, .top = 60.3, .width = 320, .height = 420.6});
        for (int i = 0; i < 30; ++i) {
            // Rows are 50 apart and 44 high, leaving gaps of 6 where the page shows through.
            // Colours repeat only every 12 rows, so pixels left from a neighbouring row stand out.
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
        // Spans 235 to 265, inside the list's window, so rows pass beneath it while it must stay
        // put.
        if (c.field) field = engine::newTextField(engine.stage(), 160, 250, 200, 30);
        driver.requestFrame();
        runEvents();

        // The steps cover small and large moves, whole and fractional ones, the same offset twice
        // (no move) and a jump back from 150.25 to 40. The title changes with the offset, so an
        // area outside the list has to be repainted too.
        for (const double offset : {10.3, 20.6, 61.0, 61.0, 150.25, 40.0}) {
            list.scrollToY(offset);
            title->setText("รายการ " + std::to_string(static_cast<int>(offset)));
            driver.requestFrame();
            runEvents();
            const auto stale = staleIn(window);
            // The message is evaluated only when the check fails, so `stale` is dereferenced only
            // when it holds a point.
            EXPECT_FALSE(stale) << c.what << ", scrolled to " << offset << ": at " << stale->x() << "," << stale->y();
        }
        if (field) field->removeSelf();
    }
}

// Picture results arrive between scroll steps, when a row may have moved since its picture was
// asked for. Each picture must end up where its row is now, not where it was then.
TEST_F(CanvasFrames, PicturesThatComeBackWhileTheListScrollsShowWhereTheirRowsAre) {
    const std::filesystem::path folder = dir.path().toStdString();
    std::vector<QColor> colours = {Qt::red, Qt::darkGreen, Qt::blue};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        QImage picture(120, 120, QImage::Format_RGB32);
        picture.fill(colours[i]);
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / ("shop" + std::to_string(i) + ".png")).string())));
    }
    engine.stage().clear();
    auto page = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
    page->fill = engine::Color::white();
    const engine::ScrollView list =
        engine::newScrollView(engine, engine.stage(), {.left = 0, .top = 60.3, .width = 320, .height = 420.6});
    std::vector<std::shared_ptr<engine::Image>> pictures;
    for (int i = 0; i < 20; ++i) {
        // A grey square of the same size lies under each picture, so a picture that is missing or
        // painted elsewhere leaves grey at its row's centre.
        auto placeholder = engine::newRect(*list.content(), 60, i * 80 + 40, 64, 64);
        placeholder->fill = engine::Color::rgb255(200, 200, 200);
        pictures.push_back(engine::newImage(
            *list.content(), (folder / ("shop" + std::to_string(i % 3) + ".png")).string(), 64, 64));
        pictures.back()->x = 60;
        pictures.back()->y = i * 80 + 40;
    }
    driver.requestFrame();
    runEvents();
    // Scrolled at every step, the results coming back in between.
    for (const double offset : {13.3, 41.0, 97.5, 97.5, 160.25}) {
        list.scrollToY(offset);
        driver.requestFrame();
        runEvents();
        // The first runEvents() paints the frame, the wait lets the workers finish reading, and
        // the second runEvents() delivers their results before the next scroll.
        qtplatform::PictureCache::waitForWorkers();
        runEvents();
    }
    // One more that nothing else on the screen moves for: its result alone brings the frame.
    QImage late(120, 120, QImage::Format_RGB32);
    late.fill(Qt::magenta);
    ASSERT_TRUE(late.save(QString::fromStdString((folder / "late.png").string())));
    // Added after the rows were built from the first three colours, so `i % 3` stays right for
    // them and back() is the late picture's colour.
    colours.push_back(Qt::magenta);
    pictures.push_back(engine::newImage(engine.stage(), (folder / "late.png").string(), 64, 64));
    pictures.back()->x = 250;
    pictures.back()->y = 300;
    driver.requestFrame();
    runEvents();
    // No frame is requested here: if a finished picture did not ask for one itself, the late
    // picture would never appear.
    for (int i = 0; i < 3; ++i) {
        qtplatform::PictureCache::waitForWorkers();
        runEvents();
    }
    const auto stale = staleIn(window);
    EXPECT_FALSE(stale) << "at " << stale->x() << "," << stale->y();
    const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
    ASSERT_NE(buffer, nullptr);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Asked after the last scroll, so the bounds give the row's present place on the screen.
        const engine::Bounds b = pictures[i]->contentBounds();
        const engine::Point centre{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
        // The list's window runs from 60.3 to 480.9. Centres outside 70 to 470 are cut off or too
        // near its edge to sample.
        if (centre.y < 70 || centre.y > 470) continue;
        const QColor shown = i < 20 ? colours[i % 3] : colours.back();
        EXPECT_EQ(QColor(buffer->pixel(windowPoint(centre.x, centre.y))).rgb(), shown.rgb())
            << "picture " << i;
    }
}

// The after-paint callback must not report a paint in which the logo is still missing. Every
// report samples the logo's centre, so a single early one puts the white page's colour in `seen`
// and fails the test.
TEST_F(CanvasFrames, APaintCountsAsShowingTheScreenOnlyWithItsPictures) {
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "logo.png";
    QImage logo(200, 200, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    ASSERT_TRUE(logo.save(QString::fromStdString(file.string())));
    engine.stage().clear();
    auto page = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
    page->fill = engine::Color::white();
    auto picture = engine::newImage(engine.stage(), file.string(), 100, 100);
    picture->x = 160;
    picture->y = 200;
    const QPoint centre = windowPoint(160, 200);
    std::vector<QRgb> seen;
    canvas().setAfterPaint([&] {
        const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        // Without a buffer 0 is stored, which reads as black and fails the comparison below.
        seen.push_back(buffer ? buffer->pixel(centre) : 0);
    });
    driver.requestFrame();
    for (int i = 0; i < 4; ++i) {
        runEvents();
        qtplatform::PictureCache::waitForWorkers();
    }
    runEvents();
    // With no paint reported the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty());
    for (const QRgb pixel : seen) EXPECT_EQ(QColor(pixel), QColor(Qt::darkCyan));
}

// The splash screen's logo is in the window's first paint of a screen, not a frame after it;
// pictures of every later screen are left to the workers, and their first paint shows what
// lies under them.
TEST_F(CanvasFrames, TheFirstScreenIsPaintedWithItsPicturesAndLaterPicturesComeFromTheWorkers) {
    const std::filesystem::path folder = dir.path().toStdString();
    const auto write = [&](const char* name, QColor colour) {
        QImage picture(200, 200, QImage::Format_RGB32);
        picture.fill(colour);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a string.
        EXPECT_TRUE(picture.save(QString::fromStdString((folder / name).string())));
        return (folder / name).string();
    };
    const std::string logo = write("logo.png", Qt::darkCyan);
    const std::string later = write("later.png", Qt::darkMagenta);
    engine.stage().clear();
    auto page = engine::newRect(engine.stage(), 160, 284.5, 320, 569);
    page->fill = engine::Color::white();
    auto first = engine::newImage(engine.stage(), logo, 100, 100);
    first->x = 160;
    first->y = 200;
    const auto pixelAt = [&](double x, double y) {
        const auto* buffer = dynamic_cast<const QImage*>(window.backingStore()->paintDevice());
        // Without a buffer this gives an invalid colour, which equals none of the expected ones.
        return buffer ? QColor(buffer->pixel(windowPoint(x, y))) : QColor();
    };
    driver.requestFrame();
    // There is no waitForWorkers() before the check, so the picture has to be read as part of the
    // first paint itself.
    runEvents();
    EXPECT_EQ(pixelAt(160, 200), QColor(Qt::darkCyan)) << "without waiting for any worker";

    auto second = engine::newImage(engine.stage(), later, 100, 100);
    second->x = 160;
    second->y = 400;
    driver.requestFrame();
    runEvents();
    // White is the page beneath: the paint goes ahead without the picture and does not wait for
    // it.
    EXPECT_EQ(pixelAt(160, 400), QColor(Qt::white)) << "the later picture is still being read";
    for (int i = 0; i < 4; ++i) {
        qtplatform::PictureCache::waitForWorkers();
        runEvents();
    }
    EXPECT_EQ(pixelAt(160, 400), QColor(Qt::darkMagenta));
}

}  // namespace

// A frame painted again after a change, only where it changed, has the pixels of a whole paint
// of the changed tree: the scenes are those of the phone's screen (1080 × 1920 pixels for 320
// content points across, so that places fall between pixels), with a scrolled list of rows
// with texts and masked pictures under a bar.
#include "platform/qt/frame_painter.h"

#include "phone_screen.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

// Keeps hold of the nodes that the cases change. The page is a child of the root, so a case can
// move the page alone or put something over all of it.
struct Screen {
    std::shared_ptr<engine::Group> root = engine::Group::make();
    std::shared_ptr<engine::Group> page;
    std::shared_ptr<engine::Group> list;  // the list's window
    std::shared_ptr<engine::Group> content;
    std::shared_ptr<engine::Text> title;
    std::vector<std::shared_ptr<engine::Group>> rows;
};

// With both anchors at 0, x and y are the top left corner. The returned reference stays valid
// after the local pointer goes because the parent holds the rectangle.
engine::Rect& topLeftRect(engine::Group& parent, double x, double y, double w, double h, engine::Color fill) {
    auto rect = engine::newRect(parent, x, y, w, h);
    rect->anchorX = rect->anchorY = 0;
    rect->fill = fill;
    return *rect;
}

std::shared_ptr<engine::Text> topLeftText(engine::Group& parent, std::string text, double x, double y,
                                          engine::TextStyle style) {
    auto shown = engine::newText(parent, std::move(text), x, y, style);
    shown->anchorX = shown->anchorY = 0;
    return shown;
}

// A white page, a list window at a place between pixels with rows of 100 points (a picture
// cut by a round mask, a bold name, a grey line of Thai text), and a bar with a title above it.
Screen makeScreen(const QTemporaryDir& dir) {
    Screen s;
    s.page = engine::newGroup(*s.root);
    topLeftRect(*s.page, 0, 0, kContent.width, kContent.height, engine::Color::white());
    s.list = engine::newGroup(*s.page);
    // 70.3 points × 3.375 is about 237.3 pixels, so the list's edge cuts through a row of pixels.
    s.list->y = 70.3;
    // In the list's own coordinates, so it moves with y: on the page the window reaches from 70.3
    // to 510.75.
    s.list->clip = engine::Bounds{0, 0, kContent.width, 440.45};
    // Must stay the list's first child: one case removes the background by index 0.
    topLeftRect(*s.list, 0, 0, kContent.width, 440.45, engine::Color::rgb255(245, 245, 245));
    s.content = engine::newGroup(*s.list);
    // Eight rows make 800 points in a window of 440.45, so there are rows out of view to scroll
    // in.
    for (int i = 0; i < 8; ++i) {
        auto row = engine::newGroup(*s.content);
        row->y = i * 100;
        // The cases reach into a row by index, so the order of creation counts: 0 this card, 1 the
        // picture, 2 the name, 3 the grey line of text, 4 the separator.
        topLeftRect(*row, 5, 5, 310, 90, engine::Color::white()).cornerRadius = 8;
        auto picture = engine::newImage(*row, dir.filePath("photo.png").toStdString(), 60, 60);
        picture->x = 45;
        picture->y = 50;
        picture->mask = dir.filePath("disc.png").toStdString();
        picture->maskScaleX = picture->maskScaleY = 0.6;
        topLeftText(*row, "ร้านค้าที่ " + std::to_string(i + 1), 90, 20, {engine::Font::systemBold(), 16});
        topLeftText(*row, "สถานะ: รออนุมัติ ยอดขาย 1,250.75 บาท", 90, 50, {engine::Font::system(), 12})
            ->color = engine::Color::rgb255(120, 120, 120);
        topLeftRect(*row, 0, 99, kContent.width, 1, engine::Color::rgb255(220, 220, 220));
        s.rows.push_back(row);
    }
    // Made after the list, so it is painted over rows that scroll up beneath it.
    auto bar = engine::newGroup(*s.page);
    topLeftRect(*bar, 0, 0, kContent.width, 70.3, engine::Color::rgb255(0, 173, 239));
    s.title = topLeftText(*bar, "ร้านค้าของฉัน", 20, 25, {engine::Font::systemBold(), 22});
    s.title->color = engine::Color::white();
    return s;
}

// With a new painter and an empty cache nothing can be left over from an earlier paint, which
// makes this the reference for the partial ones.
QImage wholePaint(const engine::Group& root) {
    QImage frame(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
    qtplatform::PictureCache pictures(kPixelWidth / kContent.width);
    qtplatform::FramePainter painter;
    painter.paint(frame, root, kContent, qtplatform::Letterbox::fit(frame.size(), kContent), pictures, nullptr);
    return frame;
}

class FramePainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before any scene is made, since texts need to be measured.
        engine::TextMetrics::install(&metrics_);
        // A gradient in both directions, so a picture shifted by even a pixel shows up as a
        // difference; a flat colour would hide it. The largest value is 119 × 2 = 238, within a
        // colour channel's range.
        QImage photo(120, 120, QImage::Format_RGB32);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) photo.setPixel(x, y, qRgb(x * 2, y * 2, 128));
        ASSERT_TRUE(photo.save(dir_.filePath("photo.png")));
        ASSERT_TRUE(writeDiscMask(dir_.filePath("disc.png")));
    }
    // The metrics are a member of the fixture and die with it, so the engine must not keep the
    // pointer.
    void TearDown() override { engine::TextMetrics::install(nullptr); }

    QTemporaryDir dir_;
    QtMetrics metrics_;
};

TEST_F(FramePainterTest, APaintOfWhatChangedLeavesThePixelsOfAWholePaint) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        bool listMoves = false;  // the pixels of the list are moved, and little is painted
        // Runs ahead of the first paint, so what it does belongs to the state the painter starts
        // from and isn't part of the change under test.
        std::function<void(Screen&)> before = [](Screen&) {};
    };
    const std::vector<Case> cases = {
        {"scrolled by a fraction of a pixel's worth", [](Screen& s) { s.content->y -= 10.3; }, true},
        {"scrolled over the page, without a background of its own", [](Screen& s) { s.content->y -= 10.3; }, true,
         [](Screen& s) { s.list->children()[0]->removeSelf(); }},
        {"scrolled by more than a row", [](Screen& s) { s.content->y = -230.7; }},
        {"scrolled back down", [](Screen& s) { s.content->y = 45.5; }},
        {"scrolled under a shadow that stays",
         [](Screen& s) {
             topLeftRect(*s.page, 0, 70.3, kContent.width, 6, engine::Color{0, 0, 0, 0.2});
             s.content->y -= 33.4;
         }},
        {"a row removed", [](Screen& s) { s.rows[1]->removeSelf(); }},
        {"a row's text changed",
         [](Screen& s) {
             // Child 2 is the row's name; the longer text needs a wider area than the old one
             // covered.
             auto& text = static_cast<engine::Text&>(*s.rows[2]->children()[2]);
             text.setText("ร้านใหม่ที่ยาวกว่าเดิมมาก");
         }},
        {"the bar's title changed", [](Screen& s) { s.title->setText("รายได้"); }},
        {"a transition moves the page by a fraction",
         [](Screen& s) {
             // About 159.8 pixels to the left, so everything on the page lands between pixels, and
             // the part of the screen it leaves bare has to be painted too.
             s.page->x = -47.35;
             s.page->alpha = 0.8;
         }},
        {"an alert's dimming and box over everything",
         [](Screen& s) {
             // Added to the root, not the page, so it also lies over the bar.
             topLeftRect(*s.root, 0, 0, kContent.width, kContent.height, engine::Color{0, 0, 0, 0.35});
             topLeftRect(*s.root, 40, 200, 240, 140, engine::Color::white()).cornerRadius = 12;
             topLeftText(*s.root, "แจ้งเตือน", 60, 220, {engine::Font::systemBold(), 18});
         }},
        {"a row brought to the front over its neighbour",
         [](Screen& s) {
             // Rows are 100 points high: from 150 this one reaches to 250 and overlaps the row at
             // 200 by 50, so the order of painting shows.
             s.rows[1]->y = 150;
             s.content->toBack(*s.rows[1]);
         }},
        {"a row hidden and a picture's mask grown",
         [](Screen& s) {
             // Row 3 begins at 300 and is inside the list's window, so hiding it changes visible
             // pixels.
             s.rows[3]->visible = false;
             auto& picture = static_cast<engine::Image&>(*s.rows[0]->children()[1]);
             picture.maskScaleX = picture.maskScaleY = 0.7;
         }},
    };
    for (const Case& c : cases) {
        Screen screen = makeScreen(dir_);
        c.before(screen);
        QImage frame(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
        qtplatform::PictureCache pictures(kPixelWidth / kContent.width);
        qtplatform::FramePainter painter;
        const auto letterbox = qtplatform::Letterbox::fit(frame.size(), kContent);
        // A painter that has painted nothing yet must report the whole image as changed.
        EXPECT_EQ(painter.paint(frame, *screen.root, kContent, letterbox, pictures, nullptr), QRegion(frame.rect()))
            << c.what;

        c.change(screen);
        // A deep copy, as the next paint writes into the same image.
        const QImage before = frame.copy();
        const QRegion changed = painter.paint(frame, *screen.root, kContent, letterbox, pictures, nullptr);
        const auto difference = firstDifference(frame, wholePaint(*screen.root));
        // The message is built only when the check fails, so `difference` is dereferenced only
        // when it holds a point.
        EXPECT_FALSE(difference) << c.what << ": at " << difference->x() << "," << difference->y();
        // The window copies only what the painter says changed.
        const auto unreported = firstDifference(frame, before, changed);
        EXPECT_FALSE(unreported) << c.what << ": at " << unreported->x() << "," << unreported->y();
        EXPECT_FALSE(changed.isEmpty()) << c.what;
        if (c.listMoves) {
            // Moving the pixels leaves little more than the strip that came into view to paint.
            long area = 0;
            // The painted area is smaller than the changed region: pixels that were merely moved
            // count as changed but not as painted.
            for (const QRect& r : painter.lastPainted()) area += static_cast<long>(r.width()) * r.height();
            // A scroll of 10.3 points uncovers about 35 pixel rows; the limit of 60 leaves some
            // room, yet is far below the list's roughly 1,490.
            EXPECT_LT(area, 60L * kPixelWidth) << c.what;
        }
        // Nothing changed since: nothing is painted.
        EXPECT_TRUE(painter.paint(frame, *screen.root, kContent, letterbox, pictures, nullptr).isEmpty()) << c.what;
    }
}

TEST_F(FramePainterTest, AWholePaintEqualsTheScreenshotsPaint) {
    Screen screen = makeScreen(dir_);
    QImage shot(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
    // Painting by hand covers only the content, so anything beside it needs a defined colour
    // first.
    shot.fill(Qt::black);
    {
        QPainter p(&shot);
        const auto letterbox = qtplatform::Letterbox::fit(shot.size(), kContent);
        // Set before the transform because the rectangle is already in window pixels; afterwards
        // it would be scaled a second time.
        p.setClipRect(letterbox.toWindow(engine::Bounds{0, 0, kContent.width, kContent.height}));
        p.setTransform(letterbox.transform());
        qtplatform::PictureCache pictures(kPixelWidth / kContent.width);
        qtplatform::paintTree(p, *screen.root, pictures);
    }
    EXPECT_FALSE(firstDifference(shot, wholePaint(*screen.root)));
}

TEST_F(FramePainterTest, APictureReplacedOnDiskIsPaintedAgain) {
    Screen screen = makeScreen(dir_);
    QImage frame(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
    qtplatform::PictureCache pictures(kPixelWidth / kContent.width);
    qtplatform::FramePainter painter;
    const auto letterbox = qtplatform::Letterbox::fit(frame.size(), kContent);
    painter.paint(frame, *screen.root, kContent, letterbox, pictures, nullptr);

    // The path and the tree stay as they were, so only the file itself can tell the painter that
    // something changed. The size differs too, 200 instead of 120.
    QImage other(200, 200, QImage::Format_RGB32);
    other.fill(Qt::darkGreen);
    ASSERT_TRUE(other.save(dir_.filePath("photo.png")));
    EXPECT_FALSE(painter.paint(frame, *screen.root, kContent, letterbox, pictures, nullptr).isEmpty());
    // The reference reads the new file through its own empty cache, so a stale picture in the kept
    // one would show here.
    EXPECT_FALSE(firstDifference(frame, wholePaint(*screen.root)));
}

}  // namespace

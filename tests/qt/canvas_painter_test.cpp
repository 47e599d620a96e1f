// The display tree painted into a picture: objects land where the engine says they are
// (contentBounds, used for touches too), alphas multiply, masks cut pictures by grey level.
#include "platform/qt/canvas_painter.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <vector>

namespace {

// The side of the test picture in device pixels; the off-screen test also uses it as the edge of
// the screen.
constexpr int kSize = 200;

QImage paint(const engine::Group& root, double scale = 1, int size = kSize) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setTransform(QTransform::fromScale(scale, scale));
    qtplatform::PictureCache pictures(scale);
    qtplatform::paintTree(p, *&root, pictures);
    return image;
}

// The box of pixels that are at least half opaque.
QRect paintedBox(const QImage& image) {
    // Starts as a null rectangle, which drops out of the first union; if nothing is painted, it is
    // returned as it is. The limit of 128 ignores faintly covered edge pixels.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) >= 128) box |= QRect(x, y, 1, 1);
    return box;
}

// The third case by numbers: anchored at its far corner (20, 20), the 30 by 16 rectangle spans -10
// to 20 and 4 to 20 in its group. Doubled and moved by (30, 10), it covers 10 to 70 and 18 to 50
// on the screen.
TEST(CanvasPainter, ObjectsLandOnTheirContentBounds) {
    struct Case {
        double groupX, groupY, groupScale;
        double x, y, anchorX, anchorY, xScale;
    };
    for (const Case& c : {Case{0, 0, 1, 50, 50, 0.5, 0.5, 1}, Case{0, 0, 1, 10, 20, 0, 0, 1},
                          Case{30, 10, 2, 20, 20, 1, 1, 1}, Case{100, 100, 0.5, -40, 40, 0.5, 0, 2}}) {
        auto root = engine::Group::make();
        auto group = engine::newGroup(*root);
        group->x = c.groupX;
        group->y = c.groupY;
        group->xScale = group->yScale = c.groupScale;
        auto rect = engine::newRect(*group, c.x, c.y, 30, 16);
        rect->anchorX = c.anchorX;
        rect->anchorY = c.anchorY;
        rect->xScale = c.xScale;
        rect->fill = engine::Color::rgb255(0, 173, 239);

        const engine::Bounds b = rect->contentBounds();
        // The corners of a QRect are inclusive, so bounds ending at 70 have 69 as their last
        // pixel.
        const QRect expected(QPoint(qRound(b.xMin), qRound(b.yMin)), QPoint(qRound(b.xMax) - 1, qRound(b.yMax) - 1));
        EXPECT_EQ(paintedBox(paint(*root)), expected) << c.groupX << "," << c.groupY << " x" << c.groupScale;
    }
}

// A page beside the one shown (a tab, a screen sliding away) is not painted, and its pictures
// are not read; whatever reaches into the screen is.
TEST(CanvasPainter, ObjectsWhollyOffTheScreenAreLeftOutOfThePaint) {
    auto root = engine::Group::make();
    auto page = engine::newGroup(*root);
    // Moves the page to x = 400, so its rectangle lies at 430 to 470, wholly past the right edge
    // at 200.
    page->x = 2 * kSize;
    const auto beside = engine::newRect(*page, 50, 50, 40, 40);
    const auto edge = engine::newRect(*root, kSize + 10, 50, 40, 40);
    // Centred at y = 230 and 40 high, it starts at 210, just below the bottom edge.
    const auto below = engine::newRect(*root, 50, kSize + 30, 40, 40);
    const auto shown = engine::newRect(*root, 50, 50, 40, 40);

    const auto items = qtplatform::listItems(*root, QTransform(), QRectF(0, 0, kSize, kSize), false);
    std::vector<const engine::DisplayObject*> listed;
    for (const auto& item : items) listed.push_back(item.object);
    // Only the rectangles are listed, not the groups that hold them, and they keep the order in
    // which they were added.
    EXPECT_EQ(listed, (std::vector<const engine::DisplayObject*>{edge.get(), shown.get()}))
        << "the rectangle centred 10 points past the right edge reaches 10 points into the screen";
}

TEST(CanvasPainter, AClippedGroupPaintsOnlyInsideItsWindowAndNestedWindowsMeet) {
    for (const double scale : {1.0, 2.0}) {
        auto root = engine::Group::make();
        auto view = engine::newGroup(*root);
        view->x = 20;
        view->y = 30;
        // The clip is in the group's own coordinates: with the group at (20, 30), it opens 20 to
        // 80 across and 30 to 70 down. The page inside reaches past it on all sides, so the
        // painted box shows the clip alone.
        view->clip = engine::Bounds{0, 0, 60, 40};
        auto page = engine::newRect(*view, -50, -50, 300, 300);
        page->anchorX = page->anchorY = 0;
        page->fill = engine::Color::black();
        EXPECT_EQ(paintedBox(paint(*root, scale)), QRectF(20 * scale, 30 * scale, 60 * scale, 40 * scale).toRect())
            << scale;

        // A window inside the first, partly outside it: only where both are open.
        auto inner = engine::newGroup(*view);
        inner->x = 40;
        // On the screen this window opens 60 to 110 across and 40 to 50 down. The outer one ends
        // at 80, so 20 by 10 points remain where they meet.
        inner->clip = engine::Bounds{0, 10, 50, 20};
        auto piece = engine::newRect(*inner, 0, 0, 100, 100);
        piece->anchorX = piece->anchorY = 0;
        piece->fill = engine::Color::rgb255(255, 0, 0);
        // Otherwise the page would still fill the outer window, and the painted box would be that
        // window and not the overlap.
        page->visible = false;
        EXPECT_EQ(paintedBox(paint(*root, scale)), QRectF(60 * scale, 40 * scale, 20 * scale, 10 * scale).toRect())
            << scale;
    }
}

TEST(CanvasPainter, AlphasMultiplyAndHiddenObjectsVanish) {
    auto root = engine::Group::make();
    auto group = engine::newGroup(*root);
    group->alpha = 0.5;
    auto faint = engine::newRect(*group, 50, 50, 20, 20);
    faint->fill = engine::Color::black();
    faint->alpha = 0.5;
    auto hidden = engine::newRect(*root, 150, 150, 20, 20);
    hidden->fill = engine::Color::black();
    hidden->visible = false;

    const QImage image = paint(*root);
    // Half of a half is a quarter of 255, about 64; the tolerance of 2 allows for rounding.
    EXPECT_NEAR(qAlpha(image.pixel(50, 50)), 64, 2);
    EXPECT_EQ(qAlpha(image.pixel(150, 150)), 0);
}

// Both sides of the mask's edge are sampled: white keeps the picture, black removes it, and
// whatever lies beyond a mask smaller than the picture is removed as well.
TEST(CanvasPainter, AMaskCutsThePictureByItsGreyLevels) {
    QTemporaryDir dir;
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("photo.png")));
    // White on the left half, black on the right.
    QImage mask(20, 20, QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) mask.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(mask.save(dir.filePath("mask.png")));

    struct Case {
        double maskScale;
        QPoint red, clear;
    };
    // The image spans 80..120; the mask is centred on it at 20 × maskScale points.
    for (const Case& c : {Case{2, {85, 85}, {115, 85}}, Case{1, {95, 100}, {85, 85}}, Case{1, {95, 100}, {105, 100}}}) {
        auto root = engine::Group::make();
        auto image = engine::newImage(*root, dir.filePath("photo.png").toStdString(), 40, 40);
        image->x = image->y = 100;
        image->mask = dir.filePath("mask.png").toStdString();
        image->maskScaleX = image->maskScaleY = c.maskScale;

        const QImage painted = paint(*root);
        EXPECT_EQ(painted.pixel(c.red), qRgb(255, 0, 0)) << "mask scale " << c.maskScale;
        EXPECT_EQ(qAlpha(painted.pixel(c.clear)), 0) << "mask scale " << c.maskScale;
    }
}

// A round avatar of a picture that is not square: nothing of the picture stays outside the
// disc, wherever the disc's edges fall between device pixels (no thin lines beside the circle).
TEST(CanvasPainter, ARoundMaskLeavesNothingOfThePictureOutsideTheDisc) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeDiscMask(dir.filePath("disc.png")));
    struct Case {
        const char* what;
        double width, height, x, y, scale;
    };
    for (const Case& c : {Case{"wider than tall", 60, 40, 100.3, 100, 1}, Case{"taller than wide", 40, 60, 100, 99.6, 1},
                          Case{"wider, scaled", 64, 41, 50.2, 50.45, 1.7},
                          Case{"a shop's photo in a row", 133.333, 100, 75, 60, 2.53125}}) {
        QImage photo(static_cast<int>(c.width), static_cast<int>(c.height), QImage::Format_RGB32);
        photo.fill(Qt::red);
        ASSERT_TRUE(photo.save(dir.filePath("photo.png")));
        auto root = engine::Group::make();
        auto image = engine::newImage(*root, dir.filePath("photo.png").toStdString(), c.width, c.height);
        image->x = c.x;
        image->y = c.y;
        const double diameter = std::min(c.width, c.height);
        image->mask = dir.filePath("disc.png").toStdString();
        image->maskScaleX = image->maskScaleY = diameter / 100;

        const QImage painted = paint(*root, c.scale, 400);
        const QPointF centre(c.x * c.scale, c.y * c.scale);
        const double radius = diameter / 2 * c.scale;
        int outside = 0;
        for (int y = 0; y < painted.height(); ++y)
            for (int x = 0; x < painted.width(); ++x)
                if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) > radius + 3)
                    outside += qAlpha(painted.pixel(x, y)) > 16;
        EXPECT_EQ(outside, 0) << c.what << ": pixels of the picture outside the disc";
        EXPECT_EQ(painted.pixel(qRound(centre.x()), qRound(centre.y())), qRgb(255, 0, 0)) << c.what;
    }
}

TEST(CanvasPainter, AHighDensityScreenGetsEveryPixelOfPicturesAndText) {
    // One picture pixel per device pixel at twice the density: stripes one pixel wide.
    QTemporaryDir dir;
    QImage stripes(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    ASSERT_TRUE(stripes.save(dir.filePath("stripes.png")));
    auto root = engine::Group::make();
    // 64 picture pixels across 32 points come to one per device pixel at density 2. At 10 points
    // the picture starts on device pixel 20.
    auto image = engine::newImage(*root, dir.filePath("stripes.png").toStdString(), 32, 32);
    image->anchorX = image->anchorY = 0;
    image->x = image->y = 10;
    auto text = engine::newText(*root, "เข้าสู่ระบบ 0812", 10, 60, {engine::Font::system(), 14});
    text->anchorX = text->anchorY = 0;

    // The same screen twice: device pixels by the painter's scale, and by the device's ratio
    // (a window on a display with QT_SCALE_FACTOR=2).
    QImage scaled(200, 200, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is read. The second block does the
        // same for `dense`, whose ratio is changed right after.
        QPainter p(&scaled);
        p.setTransform(QTransform::fromScale(2, 2));
        qtplatform::PictureCache pictures(2);
        qtplatform::paintTree(p, *root, pictures);
    }
    QImage dense(200, 200, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::transparent);
    {
        QPainter p(&dense);
        // The cache is still told 2, though this painter has no scale of its own: the density
        // comes from the picture's device ratio.
        qtplatform::PictureCache pictures(2);
        qtplatform::paintTree(p, *root, pictures);
    }
    dense.setDevicePixelRatio(1);
    // Any shrinking or enlarging would blend neighbouring stripes into grey, so each of the 64
    // columns has to match exactly.
    for (int x = 20; x < 84; ++x) ASSERT_EQ(dense.pixel(x, 40), stripes.pixel(x - 20, 0)) << "column " << x;
    int differing = 0;
    // The text starts at 60 points, device row 120; these rows take it in and leave out the
    // picture, which ends at row 84.
    for (int y = 110; y < 160; ++y)
        for (int x = 0; x < 200; ++x) differing += dense.pixel(x, y) != scaled.pixel(x, y);
    EXPECT_EQ(differing, 0) << "the text is drawn at the device's pixels, not enlarged";
}

}  // namespace

#include "platform/qt/letterbox.h"

#include <gtest/gtest.h>

namespace {

using qtplatform::Letterbox;

TEST(Letterbox, FitsTheContentKeepingItsAspectCentred) {
    struct Case {
        QSizeF window;
        engine::Size content;
        double scaleX, scaleY, offsetX, offsetY;
    };
    for (const Case& c : {
             Case{{640, 960}, {320, 480}, 2, 2, 0, 0},       // same aspect
             Case{{640, 1280}, {320, 480}, 2, 2, 0, 160},    // taller window: bars above and below
             Case{{1000, 480}, {320, 480}, 1, 1, 340, 0},    // wider window: bars left and right
             Case{{160, 240}, {320, 480}, 0.5, 0.5, 0, 0},   // smaller than the content
             Case{{322, 480}, {320, 480}, 1, 1, 1, 0},       // a bar of one pixel on each side
             // Less than a pixel left over: stretched, no bars.
             Case{{1080, 1920}, {320, 569}, 3.375, 1920.0 / 569, 0, 0},
             Case{{405, 720}, {320, 569}, 405.0 / 320, 720.0 / 569, 0, 0},
         }) {
        const Letterbox box = Letterbox::fit(c.window, c.content);
        EXPECT_DOUBLE_EQ(box.scaleX, c.scaleX) << c.window.width() << "x" << c.window.height();
        EXPECT_DOUBLE_EQ(box.scaleY, c.scaleY) << c.window.width() << "x" << c.window.height();
        EXPECT_DOUBLE_EQ(box.offsetX, c.offsetX) << c.window.width() << "x" << c.window.height();
        EXPECT_DOUBLE_EQ(box.offsetY, c.offsetY) << c.window.width() << "x" << c.window.height();
    }
}

TEST(Letterbox, WindowPointsMapToContentAndBack) {
    const engine::Size content{320, 569};
    for (const QSizeF window : {QSizeF(405, 720), QSizeF(800, 600), QSizeF(320, 1000), QSizeF(1080, 1920), QSizeF(1000, 1000)}) {
        const Letterbox box = Letterbox::fit(window, content);
        // The content's corners land on the edges of the picture inside the window.
        const QPointF topLeft = box.toWindow(engine::Point{0, 0});
        const QPointF bottomRight = box.toWindow(engine::Point{content.width, content.height});
        EXPECT_NEAR(topLeft.x() + bottomRight.x(), window.width(), 1e-9);
        EXPECT_NEAR(topLeft.y() + bottomRight.y(), window.height(), 1e-9);
        EXPECT_TRUE(std::abs(bottomRight.x() - topLeft.x() - window.width()) < 1e-9 ||
                    std::abs(bottomRight.y() - topLeft.y() - window.height()) < 1e-9);
        // Either way the content keeps its aspect to within a pixel.
        EXPECT_NEAR(box.scaleX * content.width, box.scaleY * content.width, 1);

        for (const engine::Point p : {engine::Point{0, 0}, engine::Point{160, 284.5}, engine::Point{319, 20}}) {
            const engine::Point back = box.toContent(box.toWindow(p));
            EXPECT_NEAR(back.x, p.x, 1e-9);
            EXPECT_NEAR(back.y, p.y, 1e-9);
        }
        // A click in the middle of the window is the middle of the content.
        const engine::Point middle = box.toContent({window.width() / 2, window.height() / 2});
        EXPECT_NEAR(middle.x, 160, 1e-9);
        EXPECT_NEAR(middle.y, 284.5, 1e-9);
    }
}

}  // namespace

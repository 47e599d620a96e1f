// The window's pictures are read and made on Qt's threads: a paint never waits for them, the
// paint after they come back shows them as a paint that read them at once does, and a result
// that comes back too late (its file replaced, its cache gone) does no harm.
#include "platform/qt/frame_painter.h"

#include "phone_screen.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Work = qtplatform::PictureCache::Work;

// Lets the workers finish and their results come back, as the event loop would.
void settle(qtplatform::PictureCache& pictures) {
    while (pictures.working() > 0) {
        qtplatform::PictureCache::waitForWorkers();
        QCoreApplication::processEvents();
    }
}

bool savePicture(const QString& file, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor::fromHsv((colour.hsvHue() + x) % 360, 200, 100 + y % 150));
    return picture.save(file);
}

class PictureBackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::TextMetrics::install(&metrics_);
        ASSERT_TRUE(savePicture(dir_.filePath("shop.png"), {90, 90}, Qt::red));
        ASSERT_TRUE(savePicture(dir_.filePath("other.png"), {70, 50}, Qt::blue));
        ASSERT_TRUE(writeDiscMask(dir_.filePath("disc.png")));
    }
    void TearDown() override { engine::TextMetrics::install(nullptr); }

    std::filesystem::path file(const char* name) const { return dir_.filePath(name).toStdString(); }

    // A scrolled list of rows, each a grey placeholder under a picture (masked in odd rows).
    std::shared_ptr<engine::Group> makeScreen(std::vector<std::shared_ptr<engine::Image>>& images,
                                              std::shared_ptr<engine::Group>& content) const {
        auto root = engine::Group::make();
        auto page = engine::newRect(*root, 0, 0, kContent.width, kContent.height);
        page->anchorX = page->anchorY = 0;
        page->fill = engine::Color::white();
        auto list = engine::newGroup(*root);
        list->y = 60.3;
        list->clip = engine::Bounds{0, 0, kContent.width, 400.5};
        content = engine::newGroup(*list);
        for (int i = 0; i < 8; ++i) {
            auto row = engine::newGroup(*content);
            row->y = i * 90 + 45;
            auto placeholder = engine::newRect(*row, 50, 0, 64, 64);
            placeholder->fill = engine::Color::rgb255(200, 200, 200);
            auto picture = engine::newImage(*row, file(i % 3 == 2 ? "other.png" : "shop.png").string(), 64, 64);
            picture->x = 50;
            if (i % 2) {
                picture->mask = file("disc.png");
                picture->maskScaleX = picture->maskScaleY = 0.64;
            }
            images.push_back(picture);
            engine::newText(*row, "ร้านที่ " + std::to_string(i + 1), 200, 0, {engine::Font::system(), 16});
        }
        return root;
    }

    // The screen above and what paints it as a window does, with its pictures made in the
    // background.
    struct Stage {
        explicit Stage(const PictureBackgroundTest& test) : root(test.makeScreen(images, content)) {}

        QRegion paint() { return painter.paint(frame, *root, kContent, letterbox, pictures, nullptr); }
        // Paints as the results come back, until a paint has every picture; the number of paints.
        int paintUntilWhole() {
            for (int paints = 1;; ++paints) {
                paint();
                if ((pictures.working() == 0 && !pictures.hasNews() && !painter.waiting()) || paints == 10)
                    return paints;
                settle(pictures);
            }
        }

        std::vector<std::shared_ptr<engine::Image>> images;
        std::shared_ptr<engine::Group> content;
        std::shared_ptr<engine::Group> root;
        QImage frame{kPixelWidth, kPixelHeight, QImage::Format_RGB32};
        qtplatform::Letterbox letterbox = qtplatform::Letterbox::fit(frame.size(), kContent);
        qtplatform::PictureCache pictures{kPixelsPerPoint, Work::Background};
        qtplatform::FramePainter painter;
    };

    QTemporaryDir dir_;
    QtMetrics metrics_;
};

QImage paintedAtOnce(const engine::Group& root) {
    QImage frame(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
    qtplatform::PictureCache pictures(kPixelsPerPoint);
    qtplatform::FramePainter painter;
    painter.paint(frame, root, kContent, qtplatform::Letterbox::fit(frame.size(), kContent), pictures, nullptr);
    return frame;
}

TEST_F(PictureBackgroundTest, APaintDrawsThePlaceholderUntilThePictureComesAndThenWhatAPaintAtOnceDraws) {
    struct Case {
        const char* what;
        std::function<void(engine::Group& content)> change;  // between the two paints
    };
    const std::vector<Case> cases = {
        {"nothing moves meanwhile", [](engine::Group&) {}},
        // The pixels under the pictures are moved; none of them may stay as the placeholder.
        {"the list scrolls meanwhile", [](engine::Group& content) { content.y -= 37; }},
    };
    for (const Case& c : cases) {
        int announced = 0;
        Stage stage(*this);
        stage.pictures.setOnArrival([&announced] { ++announced; });

        stage.paint();
        EXPECT_GT(stage.pictures.working(), 0u) << c.what;
        // Nothing of the pictures yet: the frame is that of the screen without them.
        for (const auto& image : stage.images) image->visible = false;
        EXPECT_FALSE(firstDifference(stage.frame, paintedAtOnce(*stage.root))) << c.what;
        for (const auto& image : stage.images) image->visible = true;

        // The pictures are read, then made at their size, each coming back before the next paint.
        c.change(*stage.content);
        settle(stage.pictures);
        EXPECT_GT(stage.paintUntilWhole(), 1) << c.what;
        EXPECT_GT(announced, 0) << c.what;
        const auto difference = firstDifference(stage.frame, paintedAtOnce(*stage.root));
        EXPECT_FALSE(difference) << c.what << ": at " << difference->x() << "," << difference->y();
        EXPECT_TRUE(stage.paint().isEmpty()) << c.what;
    }
}

TEST_F(PictureBackgroundTest, AResultThatComesBackAfterItsCacheIsGoneDoesNothing) {
    auto heard = std::make_shared<int>(0);
    {
        Stage stage(*this);
        stage.pictures.setOnArrival([heard] { ++*heard; });
        stage.paint();
        ASSERT_GT(stage.pictures.working(), 0u);
    }
    qtplatform::PictureCache::waitForWorkers();
    QCoreApplication::processEvents();
    EXPECT_EQ(*heard, 0);
}

TEST_F(PictureBackgroundTest, AFileReplacedWhileItIsReadEndsAsTheNewPicture) {
    struct Case {
        const char* what;
        bool lookedUpMeanwhile;  // a paint looks at the file again before the first read is back
    };
    for (const Case& c : {Case{"looked up again while the read runs", true},
                          Case{"looked up only once the first read is back", false}}) {
        const std::filesystem::path shop = file("shop.png");
        ASSERT_TRUE(savePicture(QString::fromStdString(shop.string()), {90, 90}, Qt::red));
        qtplatform::PictureCache pictures(1, Work::Background);
        bool heard = false;
        pictures.setOnArrival([&heard] { heard = true; });
        pictures.beginPaint();
        EXPECT_TRUE(pictures.picture(shop).isNull()) << c.what;
        ASSERT_EQ(pictures.working(), 1u) << c.what;

        // A download puts another picture in its place, with a time of its own.
        ASSERT_TRUE(savePicture(QString::fromStdString(shop.string()), {40, 30}, Qt::green));
        QFile replaced(QString::fromStdString(shop.string()));
        ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
        ASSERT_TRUE(replaced.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        replaced.close();
        if (c.lookedUpMeanwhile) {
            pictures.beginPaint();
            pictures.picture(shop);
        }
        // The owner paints again whenever it hears of a result, its frame taking the result in.
        for (int round = 0; round < 5 && (pictures.working() > 0 || heard); ++round) {
            heard = false;
            settle(pictures);
            QCoreApplication::processEvents();
            pictures.takeNews();
            pictures.beginPaint();
            pictures.picture(shop);
        }
        settle(pictures);
        pictures.takeNews();
        pictures.beginPaint();
        EXPECT_EQ(pictures.picture(shop).size(), QSize(40, 30)) << c.what;
        EXPECT_EQ(pictures.picture(shop).pixelColor(0, 0), QImage(QString::fromStdString(shop.string())).pixelColor(0, 0))
            << c.what;
    }
}

// A cached photo removed (the album deletes its copy once the service has let it go) while its
// read runs: the read's late result must not bring the photo back.
TEST_F(PictureBackgroundTest, AFileRemovedWhileItIsReadStaysGone) {
    const std::filesystem::path shop = file("shop.png");
    qtplatform::PictureCache pictures(1, Work::Background);
    pictures.beginPaint();
    EXPECT_TRUE(pictures.picture(shop).isNull());
    ASSERT_EQ(pictures.working(), 1u);
    // The read is done and its result on its way back, not yet taken in.
    qtplatform::PictureCache::waitForWorkers();
    ASSERT_TRUE(std::filesystem::remove(shop));
    pictures.beginPaint();
    EXPECT_TRUE(pictures.picture(shop).isNull());
    settle(pictures);
    QCoreApplication::processEvents();
    pictures.takeNews();
    for (int paint = 0; paint < 2; ++paint) {
        pictures.beginPaint();
        EXPECT_TRUE(pictures.picture(shop).isNull()) << "paint " << paint;
    }
}

TEST_F(PictureBackgroundTest, APictureMadeOnAWorkerIsKeptHoweverLargeSoThatItIsSeen) {
    qtplatform::PictureCache pictures(1, Work::Background);
    int made = 0;
    const auto draw = [&] {
        // 36 MB: more than all the pictures kept as drawn together.
        return pictures.drawnWhenReady({.picture = 7, .size = QSize(3000, 3000)}, [&made] {
            ++made;
            QImage image(3000, 3000, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::red);
            return image;
        });
    };
    EXPECT_TRUE(draw().isNull()) << "not at hand yet";
    settle(pictures);
    pictures.takeNews();
    EXPECT_EQ(draw().size(), QSize(3000, 3000));
    EXPECT_EQ(draw().size(), QSize(3000, 3000));
    EXPECT_EQ(made, 1);
}

TEST_F(PictureBackgroundTest, APictureWaitsForItsMaskInsteadOfShowingUncut) {
    Stage stage(*this);
    for (auto& image : stage.images)
        if (image->mask) image->visible = false;
    const QImage withoutMasked = paintedAtOnce(*stage.root);
    // Every picture drawn uncut first: those of the masked rows uncut are at hand.
    std::vector<std::shared_ptr<engine::Image>> masked;
    for (auto& image : stage.images) {
        image->visible = true;
        if (image->mask) masked.push_back(image);
        image->mask.reset();
    }
    stage.paintUntilWhole();

    for (auto& image : masked) image->mask = file("disc.png");
    stage.paint();
    EXPECT_TRUE(stage.pictures.maskReading(file("disc.png")));
    EXPECT_TRUE(stage.painter.waiting());
    // A masked row's corner, outside the disc, shows the placeholder still.
    const QPoint corner =
        stage.letterbox.toWindow(masked.front()->contentBounds()).topLeft().toPoint() + QPoint(4, 4);
    EXPECT_EQ(QColor(stage.frame.pixel(corner)), QColor(withoutMasked.pixel(corner)));

    settle(stage.pictures);
    stage.paintUntilWhole();
    EXPECT_FALSE(firstDifference(stage.frame, paintedAtOnce(*stage.root)));
}

// A title too large for Qt's glyph pictures is filled once into a picture of its own: in the
// window on a worker, like the pictures, so that the first paint of a screen with large texts
// fills none of them.
TEST_F(PictureBackgroundTest, ALargeTextIsLeftOutUntilItsPictureComesAndThenDrawnAsAPaintAtOnceDraws) {
    auto root = engine::Group::make();
    auto page = engine::newRect(*root, 0, 0, kContent.width, kContent.height);
    page->anchorX = page->anchorY = 0;
    page->fill = engine::Color::white();
    auto title = engine::newText(*root, "ร้านค้าของฉัน 1,250.00", 20, 40, {engine::Font::systemBold(), 30});
    title->anchorX = title->anchorY = 0;
    title->color = engine::Color::rgb255(20, 60, 140);
    auto small = engine::newText(*root, "ร้านที่ 1", 20, 120, {engine::Font::system(), 14});

    QImage frame(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
    const auto letterbox = qtplatform::Letterbox::fit(frame.size(), kContent);
    qtplatform::PictureCache pictures(kPixelsPerPoint, Work::Background);
    qtplatform::FramePainter painter;
    painter.paint(frame, *root, kContent, letterbox, pictures, nullptr);
    EXPECT_EQ(pictures.working(), 1u) << "the title alone is made on a worker";
    EXPECT_TRUE(painter.waiting());
    title->visible = false;
    const QImage withoutTitle = paintedAtOnce(*root);
    EXPECT_FALSE(firstDifference(frame, withoutTitle)) << "the small text is drawn at once, the title not yet";
    title->visible = true;

    settle(pictures);
    EXPECT_TRUE(pictures.hasNews());
    const QRegion painted = painter.paint(frame, *root, kContent, letterbox, pictures, nullptr);
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_FALSE(painter.waiting());
    const auto difference = firstDifference(frame, paintedAtOnce(*root));
    EXPECT_FALSE(difference) << "at " << difference->x() << "," << difference->y();
    EXPECT_TRUE(firstDifference(frame, withoutTitle)) << "the title is drawn";
    EXPECT_TRUE(painter.paint(frame, *root, kContent, letterbox, pictures, nullptr).isEmpty());
}

}  // namespace

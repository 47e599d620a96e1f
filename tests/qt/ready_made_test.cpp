// The window's first paint takes its plain pictures as drawn from the folder of ready-made
// pictures when they are kept there for the same file, size and build, and makes them as
// without the folder otherwise: a kept file that is missing, stale or damaged in any way gives
// the pixels of no file at all and is written again.
#include "platform/qt/frame_painter.h"
#include "platform/qt/ready_made.h"

#include "phone_screen.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Work = qtplatform::PictureCache::Work;

bool savePicture(const QString& file, QSize size) {
    QImage picture(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, QColor::fromHsv((x + y) % 360, 180, 120 + y % 120, 100 + x % 156));
    return picture.save(file);
}

// Replaces `length` bytes of `path` at `at` (from the end when negative) with their complement.
bool spoil(const QString& path, qint64 at, qint64 length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    if (at < 0) at += file.size();
    if (!file.seek(at)) return false;
    QByteArray bytes = file.read(length);
    for (char& byte : bytes) byte = static_cast<char>(~byte);
    return file.seek(at) && file.write(bytes) == bytes.size();
}

bool cutTo(const QString& path, qint64 length) { return QFile::resize(path, length); }

class ReadyMadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The splash screen's way: a logo of 200 points with a file of twice as many pixels.
        ASSERT_TRUE(savePicture(dir_.filePath("logo.png"), {200, 200}));
        ASSERT_TRUE(savePicture(dir_.filePath("logo@2x.png"), {400, 400}));
        root_ = engine::Group::make();
        auto page = engine::newRect(*root_, 0, 0, kContent.width, kContent.height);
        page->anchorX = page->anchorY = 0;
        page->fill = engine::Color::white();
        auto logo = engine::newImage(*root_, dir_.filePath("logo.png").toStdString(), 200, 200);
        logo->x = kContent.width / 2;
        logo->y = kContent.height / 2;
        store_ = std::make_shared<qtplatform::ReadyMade>(dir_.filePath("ready").toStdString());
    }

    // A first paint as the window's, at once, with the folder of ready-made pictures or without.
    QImage firstPaint(qtplatform::PictureCache& pictures) const {
        QImage frame(kPixelWidth, kPixelHeight, QImage::Format_RGB32);
        qtplatform::FramePainter painter;
        painter.paint(frame, *root_, kContent, qtplatform::Letterbox::fit(frame.size(), kContent), pictures, nullptr);
        return frame;
    }
    QImage firstPaintWithoutFolder() const {
        qtplatform::PictureCache pictures(kPixelsPerPoint, Work::Now);
        return firstPaint(pictures);
    }
    // The files kept in the folder now.
    QStringList kept() const { return QDir(dir_.filePath("ready")).entryList(QDir::Files); }
    QString keptFile() const { return dir_.filePath("ready/" + kept().value(0)); }
    // The key of the one picture kept, by the size in its name.
    qtplatform::ReadyMade::Key keptKey() const {
        const auto size = QRegularExpression("-(\\d+)x(\\d+)\\.pixels$").match(kept().value(0));
        const QFileInfo source(dir_.filePath("logo@2x.png"));
        return {source.filePath().toStdString(), source.size(), source.lastModified(),
                QSize(size.captured(1).toInt(), size.captured(2).toInt())};
    }
    // A first paint with the folder that writes what it made there, as the window does.
    QImage firstPaintKeeping(bool& wroteAny) const {
        qtplatform::PictureCache pictures(kPixelsPerPoint, Work::Now);
        pictures.keepReadyMade(store_);
        const QImage frame = firstPaint(pictures);
        wroteAny = pictures.readyMadeToWrite();
        pictures.writeReadyMade();
        qtplatform::PictureCache::waitForWorkers();
        return frame;
    }

    QTemporaryDir dir_;
    std::shared_ptr<engine::Group> root_;
    std::shared_ptr<qtplatform::ReadyMade> store_;
};

TEST_F(ReadyMadeTest, AKeptFileThatIsMissingStaleOrDamagedGivesThePixelsOfNoFileAndIsWrittenAgain) {
    const QImage withoutFolder = firstPaintWithoutFolder();
    struct Case {
        const char* what;
        std::function<bool(const QString& file)> harm;
    };
    const std::vector<Case> cases = {
        {"no file yet", [](const QString& file) { return QFile::remove(file); }},
        {"an empty file", [](const QString& file) { return cutTo(file, 0); }},
        {"cut short in the header", [](const QString& file) { return cutTo(file, 20); }},
        {"cut short in the pixels", [](const QString& file) { return cutTo(file, QFileInfo(file).size() - 4); }},
        {"a byte more at the end", [](const QString& file) {
             QFile f(file);
             return f.open(QIODevice::Append) && f.write("x", 1) == 1;
         }},
        {"not a file of ours", [](const QString& file) { return cutTo(file, 0) && writeFile(file, "PNG and so on"); }},
        {"the header's width changed", [](const QString& file) { return spoil(file, 12, 1); }},
        {"the header's CRC changed", [](const QString& file) { return spoil(file, 28, 2); }},
        {"the key's text changed", [](const QString& file) { return spoil(file, 45, 1); }},
        {"a pixel changed", [](const QString& file) { return spoil(file, -1000, 1); }},
        {"the picture's file is newer", [this](const QString&) {
             QFile source(dir_.filePath("logo@2x.png"));
             return source.open(QIODevice::ReadWrite) &&
                    source.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
         }},
    };
    bool wrote = false;
    EXPECT_FALSE(firstDifference(firstPaintKeeping(wrote), withoutFolder));
    ASSERT_TRUE(wrote);
    ASSERT_EQ(kept().size(), 1);
    for (const Case& c : cases) {
        ASSERT_TRUE(c.harm(keptFile())) << c.what;
        const auto difference = firstDifference(firstPaintKeeping(wrote), withoutFolder);
        EXPECT_FALSE(difference) << c.what << ": at " << difference->x() << "," << difference->y();
        EXPECT_TRUE(wrote) << c.what;
        // Written again whole, under the same name, for the picture's file as it is now.
        ASSERT_EQ(kept().size(), 1) << c.what;
        EXPECT_FALSE(store_->read(keptKey()).isNull()) << c.what;
        // The next launch finds it and has nothing to write.
        EXPECT_FALSE(firstDifference(firstPaintKeeping(wrote), withoutFolder)) << c.what;
        EXPECT_FALSE(wrote) << c.what;
    }
}

TEST_F(ReadyMadeTest, TheKeptPictureIsWhatTheFirstPaintDrawsThenAndLaterPaintsInTheBackgroundToo) {
    bool wrote = false;
    firstPaintKeeping(wrote);
    ASSERT_TRUE(wrote);
    // Another picture kept under the same key: it is the one drawn, so the file is what counts.
    const qtplatform::ReadyMade::Key key = keptKey();
    QImage green(key.size, QImage::Format_ARGB32_Premultiplied);
    green.fill(Qt::green);
    ASSERT_TRUE(store_->write(key, green));

    qtplatform::PictureCache pictures(kPixelsPerPoint, Work::Now);
    pictures.keepReadyMade(store_);
    const QImage first = firstPaint(pictures);
    EXPECT_EQ(first.pixel(kPixelWidth / 2, kPixelHeight / 2), QColor(Qt::green).rgb());
    EXPECT_FALSE(pictures.readyMadeToWrite());

    // The window's later paints work in the background: the picture is at hand, nothing waits.
    pictures.setWork(Work::Background);
    const QImage later = firstPaint(pictures);
    EXPECT_EQ(pictures.working(), 0u);
    EXPECT_FALSE(firstDifference(later, first));

    // A cache without the folder (a screenshot's) draws the picture from its file.
    EXPECT_NE(firstPaintWithoutFolder().pixel(kPixelWidth / 2, kPixelHeight / 2), QColor(Qt::green).rgb());
}

}  // namespace

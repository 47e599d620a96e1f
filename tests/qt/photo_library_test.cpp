// The photo library: the dialog that opens in the pictures folder and lets the event loop run,
// the agent's choice or cancel there, the tour's choice for the open or the next pick, and the
// answer that comes once per pick, after the JPEG is written, as an event.
#include "platform/qt/photo_library.h"

#include "test_pictures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

using qtplatform::PhotoLibrary;

constexpr int kPatienceMs = 10000;

QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

struct LibraryUnderTest {
    LibraryUnderTest()
        : library(std::make_unique<PhotoLibrary>(
              [this](std::function<void()> event) {
                  ++delivered;
                  QTimer::singleShot(0, [event] { event(); });
              },
              [this](std::string_view line) { log.emplace_back(line); }, qtplatform::importPhoto)) {
        const QByteArray photo = halvesPicture(PictureFormat::Jpeg, 3000, 2000, 6);
        EXPECT_TRUE(writeFile(dir.filePath("photo.jpg"), photo));
        EXPECT_TRUE(writeFile(dir.filePath("notes.txt"), "not a picture"));
    }

    std::filesystem::path file(const char* name) const { return dir.filePath(name).toStdString(); }
    std::filesystem::path target() const { return file("select-photo.jpg"); }

    void pick() {
        library->pick(target(), [this](engine::PhotoPick answer) { answers.push_back(answer); });
    }
    bool waitForAnswers(size_t count) {
        return QTest::qWaitFor([&] { return answers.size() >= count; }, kPatienceMs);
    }

    QTemporaryDir dir;
    std::vector<engine::PhotoPick> answers;
    std::vector<std::string> log;
    int delivered = 0;
    std::unique_ptr<PhotoLibrary> library;
};

TEST(PhotoLibrary, TheDialogOpensInThePicturesFolderAndTheAgentsChoiceIsWritten) {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_TRUE(QDir().mkpath(pictures));
    LibraryUnderTest t;
    t.pick();
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(pictures).canonicalPath());
    EXPECT_TRUE(t.library->pickOpen());
    EXPECT_TRUE(t.answers.empty());

    dialog->selectFile(QString::fromStdString(t.file("photo.jpg").string()));
    // QFileDialog's own accept checks the selection, as the dialog's Open button does.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(t.waitForAnswers(1));
    EXPECT_EQ(t.answers, std::vector<engine::PhotoPick>{engine::PhotoPick::Chosen});
    QImageReader jpeg(QString::fromStdString(t.target().string()));
    EXPECT_EQ(jpeg.format(), "jpeg");
    EXPECT_EQ(jpeg.size(), QSize(853, 1280));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(t.library->pickOpen());
}

TEST(PhotoLibrary, CancellingAnswersNoChoiceAndAFileThatIsNoPictureIsUnusable) {
    LibraryUnderTest t;
    t.pick();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->reject();
    ASSERT_TRUE(t.waitForAnswers(1));

    // The tour's cancel of the open pick, then a text file chosen for the next.
    t.pick();
    ASSERT_NE(openDialog(), nullptr);
    t.library->choose(std::nullopt);
    EXPECT_EQ(openDialog(), nullptr);
    ASSERT_TRUE(t.waitForAnswers(2));
    t.library->choose(t.file("notes.txt"));
    t.pick();
    EXPECT_EQ(openDialog(), nullptr) << "the tour has chosen already";
    ASSERT_TRUE(t.waitForAnswers(3));

    EXPECT_EQ(t.answers, (std::vector<engine::PhotoPick>{engine::PhotoPick::Cancelled, engine::PhotoPick::Cancelled,
                                                        engine::PhotoPick::Unusable}))
        << "a file that is no picture is told apart from no choice";
    EXPECT_FALSE(std::filesystem::exists(t.target()));
    ASSERT_EQ(t.log.size(), 1u);
    EXPECT_NE(t.log[0].find("notes.txt"), std::string::npos) << t.log[0];
    EXPECT_NE(t.log[0].find("no picture"), std::string::npos) << t.log[0];
}

TEST(PhotoLibrary, EachPickIsAnsweredOnceAndLater) {
    LibraryUnderTest t;
    t.pick();
    ASSERT_NE(openDialog(), nullptr);
    // A second pick while the library is open gets nothing, and says so.
    t.pick();
    EXPECT_TRUE(t.answers.empty()) << "answers are events, never inside pick";
    t.library->choose(t.file("photo.jpg"));
    ASSERT_TRUE(t.waitForAnswers(2));
    QTest::qWait(50);
    EXPECT_EQ(t.answers, (std::vector<engine::PhotoPick>{engine::PhotoPick::Cancelled, engine::PhotoPick::Chosen}));
    EXPECT_TRUE(std::filesystem::exists(t.target()));
    EXPECT_EQ(t.log.size(), 1u);

    // Once chosen, the library may open again while the picture is still being made.
    t.library->choose(t.file("photo.jpg"));
    t.pick();
    t.library->choose(t.file("photo.jpg"));
    t.pick();
    ASSERT_TRUE(t.waitForAnswers(4));
    QTest::qWait(50);
    EXPECT_EQ(t.answers, (std::vector<engine::PhotoPick>{engine::PhotoPick::Cancelled, engine::PhotoPick::Chosen,
                                                        engine::PhotoPick::Chosen, engine::PhotoPick::Chosen}));
}

TEST(PhotoLibrary, APictureStillBeingMadeWhenTheLibraryGoesIsNeverAnswered) {
    LibraryUnderTest t;
    t.library->choose(t.file("photo.jpg"));
    t.pick();
    t.library.reset();
    QTest::qWait(100);
    EXPECT_EQ(t.delivered, 0);
    EXPECT_TRUE(t.answers.empty());
}

}  // namespace

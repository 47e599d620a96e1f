// However the editing of a field ends, its input keeps no keyboard focus: no cursor blinks in
// it and it does not look edited while the keyboard is closed.
#include "phone_window_fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace {

using FieldFocus = testkit::PhoneWindowTest;

QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

TEST_F(FieldFocus, NoInputKeepsTheFocusOnceItsEditingHasEnded) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    // Elsewhere on the screen: a tap there puts the keyboard away, as the app's screens do.
    auto elsewhere = engine::newRect(engine.stage(), 160, 400, 320, 200);
    elsewhere->addTouchListener([&field](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began) field->setFocus(false);
        return true;
    });
    driver.requestFrame();
    runEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    std::optional<engine::PhotoPick> picked;
    struct Way {
        const char* how;
        std::function<void()> end;
    };
    const std::vector<Way> ways = {
        {"Return", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Escape", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"a touch elsewhere", [&] { QTest::mouseClick(&canvas(), Qt::LeftButton, {}, windowPoint(160, 400)); }},
        {"an alert",
         [&] {
             platform.showAlert({"แจ้งเตือน", "กรุณากรอกเบอร์มือถือ", {"OK"}}, {});
             runEvents();
             QTest::keyClick(window.windowHandle(), Qt::Key_Return);
         }},
        {"the photo library",
         [&] {
             platform.pickPhoto(engine::Folder::Caches, "photo.jpg", [&](engine::PhotoPick p) { picked = p; });
             runEvents();
             QFileDialog* dialog = openFileDialog();
             ASSERT_NE(dialog, nullptr);
             dialog->reject();
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.how);
        auto* edit = qobject_cast<QLineEdit*>(canvas().fields().widgetFor(*field));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "ab");
        runEvents();
        ASSERT_TRUE(field->editing());
        ASSERT_TRUE(edit->hasFocus());

        way.end();
        runEvents();
        driver.requestFrame();
        runEvents();
        EXPECT_FALSE(field->editing());
        EXPECT_FALSE(canvas().keyboard().layout()) << "the keyboard is closed";
        EXPECT_FALSE(edit->hasFocus()) << "the cursor still blinks in the field";
        EXPECT_NE(QApplication::focusWidget(), edit);
        EXPECT_NE(window.focusWidget(), edit) << "the window would give it the focus back";
    }
    EXPECT_EQ(picked, engine::PhotoPick::Cancelled);
}

}  // namespace

// Native fields over the canvas: a Qt input per TextField in the tree, following the app's
// changes, reporting the agent's typing back through the engine, and gone with its field.
#include "platform/qt/native_fields.h"

#include "platform/fake/fake_platform.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QTest>

namespace {

using qtplatform::Letterbox;
using qtplatform::NativeFields;

// One key press per character, with the character as the key's text (QTest's key clicks know
// ASCII only).
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // The key code is 0, so the widget has only the text to go by. sendEvent delivers at once,
        // and the widget has handled each character before the next is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The members are built from top to bottom, each from those above it, and destroyed in reverse.
// `fields` has to stay last, so that it goes while the canvas and the driver it refers to still
// exist.
class NativeFieldsTest : public ::testing::Test {
protected:
    // Exactly twice the content of 320 x 569, so the letterbox has a scale of 2 and no bars.
    NativeFieldsTest() { canvas.resize(640, 1138); }

    // Widgets take up changes to the tree only here, so a test calls this after it changes a field
    // and before it looks at the input.
    void sync() { fields.sync(engine.stage(), engine.content(), letterbox()); }
    Letterbox letterbox() const { return Letterbox::fit(canvas.size(), engine.content()); }
    // Lets the driver run what the widgets queued.
    void runEvents() {
        // Several rounds, because an event that is handled may queue another.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    fake::FakePlatform platform;
    engine::Engine engine{platform, {320, 569}};
    qtplatform::EngineDriver driver{engine};
    QWidget canvas;
    NativeFields fields{canvas, driver};
};

TEST_F(NativeFieldsTest, AFieldGetsAnInputThatLooksAsTheAppSays) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    field->placeholder = "รหัสผ่าน";
    field->secure = true;
    field->align = engine::Align::Center;
    field->hasBackground = false;
    field->setText("12");
    auto box = engine::TextField::make(200, 80, true);
    box->x = 160;
    box->y = 300;
    engine.stage().insert(box);
    sync();

    auto* edit = qobject_cast<QLineEdit*>(fields.widgetFor(*field));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->placeholderText(), "รหัสผ่าน");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->text(), "12");
    EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
    EXPECT_FALSE(edit->hasFrame());
    // toAlignedRect() rounds outwards to whole pixels, so the input never ends up smaller than the
    // field's place in the window.
    EXPECT_EQ(edit->geometry(), letterbox().toWindow(field->contentBounds()).toAlignedRect());
    EXPECT_EQ(edit->font().pixelSize(), qRound(field->fontSize * letterbox().scale()));
    EXPECT_NE(qobject_cast<QPlainTextEdit*>(fields.widgetFor(*box)), nullptr);

    // The app moves, changes and hides the field; the input follows.
    engine.stage().x = 20;
    field->setText("");
    field->secure = false;
    field->visible = false;
    sync();
    // The pointer from before the second sync is used again: the same widget has to be updated,
    // not replaced by a new one.
    EXPECT_EQ(edit->geometry(), letterbox().toWindow(field->contentBounds()).toAlignedRect());
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    // isHidden() tells whether the widget itself was hidden. isVisible() would prove nothing, as
    // the canvas is never shown and its children are invisible in any case.
    EXPECT_TRUE(edit->isHidden());
}

TEST_F(NativeFieldsTest, TypingReachesTheFieldAndTheAppMayCutIt) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    std::vector<std::pair<engine::InputPhase, std::string>> seen;
    field->setListener([&seen](engine::TextField& f, engine::InputPhase phase) {
        seen.emplace_back(phase, f.text());
        // At most four digits, as the PIN field does.
        if (phase == engine::InputPhase::Editing && f.text().size() > 4) f.setText(f.text().substr(0, 4));
    });
    sync();
    auto* edit = qobject_cast<QLineEdit*>(fields.widgetFor(*field));
    ASSERT_NE(edit, nullptr);

    // The fifth digit gets into the widget first. The driver then reports it, the listener cuts
    // the field to "1234", and the sync brings the cut text back to the widget.
    QTest::keyClicks(edit, "12345");
    runEvents();
    sync();
    EXPECT_EQ(field->text(), "1234");
    EXPECT_EQ(edit->text(), "1234");
    ASSERT_FALSE(seen.empty());
    // The last report still holds all five digits, so the app's own setText() inside the listener
    // did not cause another Editing report.
    EXPECT_EQ(seen.back(), std::make_pair(engine::InputPhase::Editing, std::string("12345")));

    QTest::keyClick(edit, Qt::Key_Return);
    runEvents();
    EXPECT_EQ(seen.back().first, engine::InputPhase::Ended);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](auto& s) { return s.first == engine::InputPhase::Submitted; }));
}

TEST_F(NativeFieldsTest, TheKeyboardTypeDecidesWhatGetsInTypedOrPasted) {
    enum class How { Typed, Pasted };
    struct Case {
        engine::Keyboard keyboard;
        How how;
        const char* input;
        const char* holds;
    };
    using K = engine::Keyboard;
    // Characters are filtered one by one, and the rest of the input is kept. A pasted "081-234
    // 5678" loses its dash and space for Number, while Phone keeps the space of "(081) 234.5678#"
    // and drops the brackets, the dot and the hash.
    for (const Case& c : {
             Case{K::Number, How::Typed, "12ab", "12"},
             Case{K::Number, How::Pasted, "081-234 5678", "0812345678"},
             Case{K::Number, How::Typed, "๑๒๓๔", ""},  // Thai digits are not on the keypad
             Case{K::Number, How::Pasted, "กข", ""},
             Case{K::Phone, How::Typed, "+66 81-234", "+66 81-234"},
             Case{K::Phone, How::Pasted, "(081) 234.5678#", "081 2345678"},
             Case{K::Email, How::Pasted, "ร้าน a+b@mail.co.th", "ร้าน a+b@mail.co.th"},
             Case{K::Default, How::Typed, "กขค 12", "กขค 12"},
             Case{K::Password, How::Typed, "ab12", "ab12"},
         }) {
        auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
        field->keyboard = c.keyboard;
        sync();
        auto* edit = qobject_cast<QLineEdit*>(fields.widgetFor(*field));
        ASSERT_NE(edit, nullptr);
        if (c.how == How::Typed) {
            typeKeys(edit, QString::fromUtf8(c.input));
        } else {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.input));
            edit->paste();
        }
        runEvents();
        sync();
        const char* how = c.how == How::Typed ? "typed " : "pasted ";
        EXPECT_EQ(field->text(), c.holds) << how << c.input;
        EXPECT_EQ(edit->text().toStdString(), c.holds) << how << c.input << ", as the widget shows it";
        // The field and its input are removed before the next case, which starts with an empty
        // field in the same place.
        field->removeSelf();
        sync();
    }
}

TEST_F(NativeFieldsTest, AKeyTheKeypadLacksLeavesTheTextAndCursorAlone) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    field->keyboard = engine::Keyboard::Number;
    int edits = 0;
    field->setListener([&edits](engine::TextField&, engine::InputPhase phase) {
        if (phase == engine::InputPhase::Editing) ++edits;
    });
    sync();
    auto* edit = qobject_cast<QLineEdit*>(fields.widgetFor(*field));
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "1289");
    // The cursor stands in the middle so that a rewritten text would show: "x" is refused, "3"
    // goes in after "12", and the cursor must be at 3. Setting the whole text again would have
    // sent it to the end.
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, "x3");
    runEvents();
    EXPECT_EQ(field->text(), "12389");
    EXPECT_EQ(edit->cursorPosition(), 3);
    // Four digits and then the "3" make five edits; the refused "x" adds none.
    EXPECT_EQ(edits, 5) << "the letter reached the app as an edit";
}

TEST_F(NativeFieldsTest, TheInputGoesWithItsFieldAndLateTypingIsHarmless) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    int edits = 0;
    field->setListener([&edits](engine::TextField&, engine::InputPhase) { ++edits; });
    sync();
    // QPointer becomes null when its widget is destroyed, so the test can ask about the widget
    // afterwards without touching freed memory.
    QPointer<QWidget> widget = fields.widgetFor(*field);
    ASSERT_TRUE(widget);

    // Typed, and the field removed and gone before the driver got to the keystroke.
    QTest::keyClicks(widget.data(), "9");
    field->removeSelf();
    // removeSelf() takes the field out of the stage and this drops the test's own reference, while
    // the report of the keystroke is still queued.
    field.reset();
    runEvents();
    EXPECT_EQ(edits, 0);
    sync();
    // No events run between the sync and this check, so the widget has to be deleted within sync()
    // itself.
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(fields.shownWidgets().empty());
}

}  // namespace

namespace {

TEST_F(NativeFieldsTest, TabAndShiftTabFollowTheFieldsDownTheScreenSelectingNothingAndTypingNoTab) {
    // Added in another order than they stand, as a form adds them; the box is the third down.
    auto idNumber = engine::newTextField(engine.stage(), 160, 400, 200, 30);
    idNumber->setText("1234567890123");
    auto hours = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    hours->setText("08:00 - 20:00");
    auto box = engine::newTextBox(engine.stage(), 160, 300, 200, 80);
    box->setText("ปากซอย");
    auto name = engine::newTextField(engine.stage(), 160, 200, 200, 30);
    name->setText("ร้าน");
    canvas.show();
    sync();
    const std::vector<std::shared_ptr<engine::TextField>> all = {hours, name, box, idNumber};
    auto edited = [&]() -> std::shared_ptr<engine::TextField> {
        std::shared_ptr<engine::TextField> found;
        for (const auto& f : all)
            if (f->editing()) {
                EXPECT_FALSE(found) << "one field at a time";
                found = f;
            }
        return found;
    };
    auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        const auto current = edited();
        ASSERT_TRUE(current);
        QTest::keyClick(fields.widgetFor(*current), key, modifiers);
        runEvents();
    };
    ASSERT_TRUE(fields.focusAsAgent(*hours));
    runEvents();

    // Down: hours, name, the box, the ID number, and no further.
    for (const auto& expected : {name, box, idNumber, idNumber}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(edited(), expected) << expected->text();
    }
    auto* idEdit = qobject_cast<QLineEdit*>(fields.widgetFor(*idNumber));
    EXPECT_TRUE(idEdit->selectedText().isEmpty()) << "typing adds, never replaces";
    QTest::keyClicks(idEdit, "9");
    runEvents();
    EXPECT_EQ(idNumber->text(), "12345678901239");

    // Up again to the box, where Tab types nothing and goes on; then up to the name.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(edited(), box);
    press(Qt::Key_Tab);
    EXPECT_EQ(box->text(), "ปากซอย") << "no tab character in a box";
    EXPECT_EQ(edited(), idNumber) << "Tab left the box for the next field";
    press(Qt::Key_Backtab);
    press(Qt::Key_Backtab);
    EXPECT_EQ(edited(), name);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(fields.widgetFor(*name))->selectedText().isEmpty());
}

}  // namespace

namespace {

// A dialog over the phone's window (the photo library's) that takes the window's activation and,
// once closed, gives it back: Qt then hands the focus back to a field with the reason
// "active window", the first one when none had it.
void openAndCloseADialogOver(QWidget& window) {
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    dialog.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isActiveWindow(), 2000);
    dialog.accept();
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(window.isActiveWindow(), 2000);
}

}  // namespace

TEST_F(NativeFieldsTest, NoKeyboardOpensByItselfWhenTheWindowComesBackFromADialog) {
    struct Case {
        const char* before;
        bool touched;  // the agent was editing the second field when the dialog opened
    };
    for (const Case c : {Case{"no field touched", false}, Case{"a field being edited", true}}) {
        SCOPED_TRACE(c.before);
        QWidget window;
        window.resize(640, 1138);
        fake::FakePlatform platform;
        engine::Engine engine{platform, {320, 569}};
        qtplatform::EngineDriver driver{engine};
        NativeFields fields{window, driver};
        auto name = engine::newTextField(engine.stage(), 160, 100, 200, 30);
        auto line = engine::newTextField(engine.stage(), 160, 300, 200, 30);
        int began = 0;
        for (const auto& field : {name, line})
            field->setListener([&began](engine::TextField&, engine::InputPhase phase) {
                if (phase == engine::InputPhase::Began) ++began;
            });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        fields.sync(engine.stage(), engine.content(), Letterbox::fit(window.size(), engine.content()));
        QWidget* lineWidget = fields.widgetFor(*line);
        ASSERT_TRUE(lineWidget);
        if (c.touched) {
            QTest::mouseClick(lineWidget, Qt::LeftButton);
            runEvents();
            ASSERT_TRUE(line->editing());
        }
        // The photo library opens: it takes the keyboard first, as the platform does.
        fields.closeKeyboard();
        runEvents();
        const int beganBefore = began;

        openAndCloseADialogOver(window);
        runEvents();
        EXPECT_FALSE(name->editing()) << "the shop's name took the keyboard by itself";
        EXPECT_FALSE(line->editing());
        EXPECT_EQ(began, beganBefore);
        EXPECT_FALSE(fields.widgetFor(*name)->hasFocus());
        EXPECT_FALSE(lineWidget->hasFocus());

        // A tap still opens the keyboard.
        QTest::mouseClick(fields.widgetFor(*name), Qt::LeftButton);
        runEvents();
        EXPECT_TRUE(name->editing());
    }
}

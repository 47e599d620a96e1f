// Alerts answered from the keyboard, one alert per question, and nothing behind an open alert
// that takes a touch or a key.
#include "phone_window_fixture.h"

#include "platform/qt/drawn_texts.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

namespace {

// A fresh alert takes no click for this long: the second click of the double click that may
// have brought it up.
constexpr int kDoubleClickMs = static_cast<int>(engine::kDoubleTapMs);

using Alerts = testkit::PhoneWindowTest;

// Collects the answers of one alert, so a test can tell no answer, one answer and a repeated
// answer apart.
struct Chosen {
    std::vector<int> indexes;
    // The returned function holds a pointer to this object, so the object must stay in place and
    // outlive any alert that may still answer.
    std::function<void(int)> record() {
        return [this](int index) { indexes.push_back(index); };
    }
};

// A key as the box gets it: at the widget that has the box's focus.
void press(QWidget* box, Qt::Key key) {
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, key);
}

// Escape gives the cancel button and Enter the default one when they are named. With neither
// named, Escape gives the last button (2 of three) and Enter the first (0). An alert with no
// buttons still closes and answers 0.
TEST_F(Alerts, EscapeCancelsAndEnterTakesTheDefault) {
    struct Case {
        const char* what;
        std::vector<std::string> buttons;
        std::optional<size_t> cancel, byDefault;
        Qt::Key key;
        int chosen;
    };
    const std::vector<std::string> exitButtons{"ใช่", "ไม่ใช่"};
    const std::vector<std::string> updateButtons{"ยกเลิก", "ดาวน์โหลดเวอร์ชันใหม่"};
    for (const Case& c : {
             Case{"exit question, Escape", exitButtons, 1, 1, Qt::Key_Escape, 1},
             Case{"exit question, Enter", exitButtons, 1, 1, Qt::Key_Return, 1},
             Case{"exit question, keypad Enter", exitButtons, 1, 1, Qt::Key_Enter, 1},
             Case{"update, Escape", updateButtons, 0, std::nullopt, Qt::Key_Escape, 0},
             Case{"update, Enter", updateButtons, 0, std::nullopt, Qt::Key_Return, 0},
             Case{"none named, Escape", {"A", "B", "C"}, std::nullopt, std::nullopt, Qt::Key_Escape, 2},
             Case{"none named, Enter", {"A", "B", "C"}, std::nullopt, std::nullopt, Qt::Key_Return, 0},
             Case{"one button, Escape", {"OK"}, std::nullopt, std::nullopt, Qt::Key_Escape, 0},
             Case{"no button, Escape", {}, std::nullopt, std::nullopt, Qt::Key_Escape, 0},
         }) {
        Chosen chosen;
        platform.showAlert({"Warning", c.what, c.buttons, c.cancel, c.byDefault}, chosen.record());
        const auto open = platform.alerts().open();
        ASSERT_EQ(open.size(), 1u) << c.what;
        // The box is taken from the list fetched before the key, since the key closes the alert.
        // Comparing with a one-element vector below also rules out a second answer.
        press(open.back().box, c.key);
        runEvents();
        EXPECT_EQ(chosen.indexes, std::vector<int>{c.chosen}) << c.what;
        EXPECT_TRUE(platform.alerts().open().empty()) << c.what;
    }
}

// The same key has two meanings: with no alert it reaches the engine as "back", with one open it
// answers that alert. The first half proves that the handler works, so the unchanged count later
// means something.
TEST_F(Alerts, TheBackKeyWithAnAlertOpenCancelsItInsteadOfAskingAgain) {
    int backKeys = 0;
    engine.setKeyHandler([&](const engine::KeyEvent& e) {
        // Counts releases only, so one press and release adds one.
        if (e.keyName == "back" && !e.down) ++backKeys;
        return true;
    });
    // From the window system, to a window where no field has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    runEvents();
    EXPECT_EQ(backKeys, 1);

    Chosen chosen;
    platform.showAlert({"Warning", "ต้องการออกจากแอปหรือไม่", {"ใช่", "ไม่ใช่"}, 1, 1}, chosen.record());
    window.pressBack();
    runEvents();
    // Still 1: the alert used up the back key, and its cancel button, index 1, was the answer.
    EXPECT_EQ(backKeys, 1);
    EXPECT_EQ(chosen.indexes, std::vector<int>{1});
    EXPECT_TRUE(platform.alerts().open().empty());
}

// Title and message together decide whether an alert is a repeat. The second ask matches the first
// and is dropped without calling its callback; the third shares only the title, so it opens beside
// the first.
TEST_F(Alerts, OneAlertOfTheSameTitleAndMessageAtATime) {
    Chosen first, again, other;
    platform.showAlert({"Warning", "ต้องการออกจากแอปหรือไม่", {"ใช่", "ไม่ใช่"}}, first.record());
    platform.showAlert({"Warning", "ต้องการออกจากแอปหรือไม่", {"ใช่", "ไม่ใช่"}}, again.record());
    platform.showAlert({"Warning", "อีกเรื่องหนึ่ง", {"OK"}}, other.record());
    auto open = platform.alerts().open();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open.front().alert->message, "ต้องการออกจากแอปหรือไม่");

    open.front().box->buttons().front()->click();
    runEvents();
    EXPECT_EQ(first.indexes, std::vector<int>{0});
    EXPECT_TRUE(again.indexes.empty()) << "the second ask was never shown";

    // Once answered, the same question may be asked again.
    platform.showAlert({"Warning", "ต้องการออกจากแอปหรือไม่", {"ใช่", "ไม่ใช่"}}, again.record());
    // Two are open: the unanswered other alert and the question just asked again.
    EXPECT_EQ(platform.alerts().open().size(), 2u);
}

TEST_F(Alerts, NothingBehindAnOpenAlertTakesTouchesOrKeys) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    // Above the keyboard that the edited field brings up.
    auto area = engine::newRect(engine.stage(), 160, 250, 200, 100);
    int touches = 0, wheels = 0;
    area->addTouchListener([&](const engine::TouchEvent&) { return ++touches, true; });
    area->addWheelListener([&](const engine::WheelEvent&) { return ++wheels, true; });
    driver.requestFrame();
    runEvents();
    auto* edit = qobject_cast<QLineEdit*>(canvas().fields().widgetFor(*field));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The same input is played twice, first without and then with an alert, so the only difference
    // between the runs is the alert.
    auto act = [&] {
        edit->setFocus();
        for (const char key : {'1', '2'}) QTest::keyClick(window.windowHandle(), key);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(160, 250));
        // Handed straight to the canvas, unlike the keys and the click, which enter at the
        // window's handle.
        QWheelEvent wheel(windowPoint(160, 250), window.mapToGlobal(windowPoint(160, 250)), {}, {0, -120},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas(), &wheel);
        runEvents();
    };
    act();
    // These must hold before the alert opens; if the input never arrived, the unchanged values
    // afterwards would prove nothing. One click counts as two touches, as the listener is called
    // for the press and for the release.
    ASSERT_EQ(field->text(), "12") << "without an alert the keys reach the field";
    EXPECT_TRUE(edit->hasFocus()) << "a click on the screen leaves the focus in the field";
    ASSERT_EQ(touches, 2);
    ASSERT_EQ(wheels, 1);

    // The callback is empty because the alert is never answered; it stays open while the input is
    // repeated.
    platform.showAlert({"แจ้งเตือน", "กรุณากรอกเบอร์มือถือ", {"OK"}}, {});
    runEvents();
    act();
    // The engine's field and the Qt widget each hold a text, so both are checked for stray keys.
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(edit->text(), "12");
    EXPECT_EQ(touches, 2);
    EXPECT_EQ(wheels, 1);
}

}  // namespace

namespace {

TEST_F(Alerts, EscapeReachesTheAlertWhereverTheFocusIs) {
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    driver.requestFrame();
    runEvents();
    auto* edit = qobject_cast<QLineEdit*>(canvas().fields().widgetFor(*field));
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* where;
        std::function<void()> before;
    };
    const std::vector<Case> cases = {
        {"the alert's own button", [] {}},
        {"after a click on the phone's screen",
         [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(160, 400)); }},
        {"after a click on the field behind the alert",
         [&] { QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(160, 100)); }},
        {"a field that took the focus anyway", [&] { edit->setFocus(); }},
        {"the window itself", [&] { window.setFocus(); }},
    };
    for (const Case& c : cases) {
        Chosen chosen;
        platform.showAlert({"Warning", c.where, {"ยกเลิก", "ส่งอนุมติ"}, 0, std::nullopt}, chosen.record());
        runEvents();
        c.before();
        runEvents();
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        runEvents();
        EXPECT_EQ(chosen.indexes, std::vector<int>{0}) << c.where;
        EXPECT_TRUE(platform.alerts().open().empty()) << c.where;
        EXPECT_TRUE(field->text().empty()) << c.where;
    }
}

TEST_F(Alerts, AnAlertIsDrawnAtThePhonesScaleCentredOverItsDimmedScreen) {
    auto background = engine::newRect(engine.stage(), engine.content().width / 2, engine.content().height / 2,
                                      engine.content().width, engine.content().height);
    background->fill = engine::Color::white();
    for (const QSize size : {QSize(540, 960), QSize(400, 1000)}) {
        window.resize(size);
        runEvents();
        driver.requestFrame();
        runEvents();
        const QImage before = canvas().screenshot();
        platform.showAlert({"แจ้งเตือน", "กรุณากรอกเบอร์มือถือ", {"ยกเลิก", "ตกลง"}, 0, std::nullopt}, {});
        runEvents();
        const auto open = platform.alerts().open();
        ASSERT_EQ(open.size(), 1u);
        const QRect box = open.back().box->geometry();
        const qtplatform::Letterbox screen = canvas().letterbox();
        const QPointF centre = screen.toWindow(engine::Point{engine.content().width / 2, engine.content().height / 2});
        EXPECT_NEAR(box.center().x(), centre.x(), 1.5) << size.width();
        EXPECT_NEAR(box.center().y(), centre.y(), 1.5) << size.width();
        EXPECT_NEAR(box.width(), 240 * screen.scale(), 1.5) << "three quarters of the phone's width, at its scale";
        EXPECT_GT(box.height(), 44 * screen.scale()) << "the title, the message and a row of buttons";
        EXPECT_LT(box.height(), 0.5 * engine.content().height * screen.scale());
        // The two buttons side by side across the box's bottom.
        const auto& buttons = open.back().box->buttons();
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0]->geometry().top(), buttons[1]->geometry().top());
        EXPECT_NEAR(buttons[0]->width() + buttons[1]->width(), box.width(), 2);

        // In the screenshot: the screen around the box dimmed, the box light.
        const QImage shot = canvas().screenshot();
        const QPoint corner(shot.width() / 20, shot.height() / 20);
        EXPECT_LT(qGray(shot.pixel(corner)), qGray(before.pixel(corner)) - 30) << "dimmed behind";
        EXPECT_GT(qGray(shot.pixel(shot.width() / 2, shot.height() / 2 - 2)), 230) << "the box in the middle";
        open.back().box->escapeButton()->click();
        runEvents();
    }
}

// The check of a screenshot's texts, while an alert is open, holds the alert's title, message and
// buttons to being drawn: the alert as drawn passes, and with any one of them wiped out of the
// picture (the box's own colour over it) the check fails, naming it.
TEST_F(Alerts, AShotWithAnAlertOpenHasItsTitleMessageAndButtonsDrawn) {
    auto background = engine::newRect(engine.stage(), engine.content().width / 2, engine.content().height / 2,
                                      engine.content().width, engine.content().height);
    background->fill = engine::Color::white();
    driver.requestFrame();
    runEvents();
    platform.showAlert({"คำเตือน", "ยืนยันลบรูปภาพนี้ใช่หรือไม่", {"ยกเลิก", "ลบ"}, 0, std::nullopt}, {});
    runEvents();
    const QImage shot = canvas().screenshot();
    const qtplatform::ScreenParts parts = canvas().parts();
    EXPECT_EQ(qtplatform::undrawnTexts("shot alert", shot, parts, canvas().fields()), std::vector<std::string>{});

    const qtplatform::AlertTexts seen = qtplatform::alertTextsToSee(parts, shot.size());
    EXPECT_TRUE(seen.missing.empty());
    std::vector<std::string> named;
    for (const shots::DrawnText& text : seen.texts) named.push_back(text.what);
    EXPECT_EQ(named, (std::vector<std::string>{"the alert's title \"คำเตือน\"",
                                                "the alert's message \"ยืนยันลบรูปภาพนี้ใช่หรือไม่\"",
                                                "the alert's button \"ยกเลิก\"", "the alert's button \"ลบ\""}));
    for (const shots::DrawnText& text : seen.texts) {
        QImage blank = shot.copy();
        QPainter p(&blank);
        const QRect box(text.box.left, text.box.top, text.box.right - text.box.left, text.box.bottom - text.box.top);
        p.fillRect(box, blank.pixelColor(box.left() + 1, box.top() + 1));
        p.end();
        const auto failures = qtplatform::undrawnTexts("shot alert", blank, parts, canvas().fields());
        ASSERT_EQ(failures.size(), 1u) << text.what;
        EXPECT_EQ(failures[0].rfind("shot alert: " + text.what + " at ", 0), 0u) << failures[0];
        EXPECT_NE(failures[0].find("is not drawn"), std::string::npos) << failures[0];
    }
    platform.alerts().open().back().box->escapeButton()->click();
    runEvents();
}

}  // namespace

namespace {

TEST_F(Alerts, TheBackKeyWhileAFieldIsEditedOnlyClosesTheKeyboard) {
    int backKeys = 0;
    engine.setKeyHandler([&](const engine::KeyEvent& e) {
        if (e.keyName == "back" && !e.down) ++backKeys;
        return true;
    });
    auto field = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    driver.requestFrame();
    runEvents();
    ASSERT_TRUE(canvas().fields().focusAsAgent(*field));
    runEvents();
    ASSERT_TRUE(canvas().keyboard().layout()) << "the keyboard shows while the field is edited";
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    runEvents();
    driver.requestFrame();
    runEvents();
    EXPECT_EQ(backKeys, 0) << "the app hears no back key: no question to leave";
    EXPECT_FALSE(field->editing());
    EXPECT_FALSE(canvas().keyboard().layout()) << "the keyboard is gone";
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    runEvents();
    EXPECT_EQ(backKeys, 1) << "the next back key is the app's";
}

}  // namespace

namespace {

// Closing an alert hides its focused button, and Qt would hand the focus to the next widget in
// the window: a field behind the alert, which then began its editing and opened the keyboard.
TEST_F(Alerts, AnsweringAnAlertOpensNoKeyboardByItself) {
    auto number = engine::newTextField(engine.stage(), 160, 100, 200, 30);
    auto pin = engine::newTextField(engine.stage(), 160, 160, 200, 30);
    int began = 0;
    for (const auto& field : {number, pin})
        field->setListener([&began](engine::TextField&, engine::InputPhase phase) {
            if (phase == engine::InputPhase::Began) ++began;
        });
    driver.requestFrame();
    runEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* how;
        std::function<void()> answer;
    };
    const std::vector<Case> cases = {
        {"Escape", [&] { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); }},
        {"Enter", [&] { QTest::keyClick(window.windowHandle(), Qt::Key_Return); }},
        {"a click on its button",
         [&] {
             QAbstractButton* ok = platform.alerts().open().back().box->buttons().front();
             QTest::qWait(kDoubleClickMs + 50);  // a click of its own, not the second of a double click
             QTest::mouseClick(ok, Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        Chosen chosen;
        platform.showAlert({"คำเตือน", c.how, {"ตกลง"}}, chosen.record());
        runEvents();
        c.answer();
        runEvents();
        driver.requestFrame();
        runEvents();
        EXPECT_EQ(chosen.indexes, std::vector<int>{0}) << c.how;
        EXPECT_EQ(began, 0) << c.how << ": a field began its editing";
        EXPECT_FALSE(number->editing() || pin->editing()) << c.how;
        EXPECT_FALSE(canvas().keyboard().layout()) << c.how << ": the keyboard opened";
        for (const auto& field : {number, pin})
            EXPECT_FALSE(canvas().fields().widgetFor(*field)->hasFocus()) << c.how;
    }
    // The keys are the app's again, and a tap still opens the keyboard.
    int backKeys = 0;
    engine.setKeyHandler([&](const engine::KeyEvent& e) {
        if (e.keyName == "back" && !e.down) ++backKeys;
        return true;
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    runEvents();
    EXPECT_EQ(backKeys, 1);
    QTest::mouseClick(canvas().fields().widgetFor(*pin), Qt::LeftButton);
    runEvents();
    EXPECT_TRUE(pin->editing());
}

}  // namespace

namespace {

// A double click on an alert's button: the first answers it, the second comes where the box was
// and reached the screen behind it (here a row that counts its taps). A moment later, or beside
// the box, a click is the screen's again.
TEST_F(Alerts, TheSecondClickOfADoubleClickOnAnAnswerReachesNothingBehind) {
    auto row = engine::newRect(engine.stage(), 160, 284, 320, 300);
    int taps = 0;
    row->addTouchListener([&](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began) ++taps;
        return true;
    });
    driver.requestFrame();
    runEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Chosen chosen;
    platform.showAlert({"คำเตือน", "บันทึกสำเร็จ", {"ตกลง"}}, chosen.record());
    runEvents();
    QAbstractButton* ok = platform.alerts().open().back().box->buttons().front();
    const QPoint where = ok->mapTo(&window, ok->rect().center());
    QTest::qWait(kDoubleClickMs + 50);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, where);
    runEvents();
    ASSERT_EQ(chosen.indexes, std::vector<int>{0});
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, where);
    runEvents();
    EXPECT_EQ(taps, 0) << "the second click of the double click";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, windowPoint(160, 160));
    runEvents();
    EXPECT_EQ(taps, 1) << "a click beside the box";
    QTest::qWait(500);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, where);
    runEvents();
    EXPECT_EQ(taps, 2) << "a click there a moment later";
    EXPECT_EQ(chosen.indexes, std::vector<int>{0});
}

// A double click on a button whose tap brings up an alert (a warning over the very button): the
// alert comes up under the pointer, and the second click answered it before the agent could read
// it. For a double click's moment the new alert takes no click; then a click answers it.
TEST_F(Alerts, AnAlertThatComesUpUnderADoubleClickIsNotAnsweredByItsSecondClick) {
    driver.requestFrame();
    runEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    Chosen chosen;
    platform.showAlert({"คำเตือน", "กรุณากรอกรหหัสผ่านเดิม", {"ตกลง"}}, chosen.record());
    runEvents();
    QAbstractButton* ok = platform.alerts().open().back().box->buttons().front();
    const QPoint where = ok->mapTo(&window, ok->rect().center());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, where);
    runEvents();
    EXPECT_TRUE(chosen.indexes.empty()) << "the second click of the double click answered the alert";
    ASSERT_EQ(platform.alerts().open().size(), 1u);
    QTest::qWait(kDoubleClickMs + 50);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, where);
    runEvents();
    EXPECT_EQ(chosen.indexes, std::vector<int>{0}) << "a click a moment later";
}

}  // namespace

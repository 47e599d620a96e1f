// The phone's keyboard in the desktop window: shown while a field is edited, of that field's
// type, above the fields, covering what the screen's slide for the keyboard uncovers, in
// screenshots too; its keys type into the field.
#include "phone_window_fixture.h"

#include "platform/qt/keyboard_panel.h"

#include <QLineEdit>
#include <QTest>

namespace {

using qtplatform::KeyboardLayout;
using qtplatform::PanelKey;

// Puts text fields on the engine's stage, starts editing them and checks the keyboard panel that
// follows: its keys and place, the text they type and what a screenshot shows. The helpers run the
// event loop after acting, because the engine's changes reach the widgets through a frame. A field
// must have been through field(), which runs such a frame, before edit() can give it the focus,
// and click() needs a field being edited, as there is no layout otherwise. The input phases of all
// fields are gathered in one list.
class KeyboardPanel : public testkit::PhoneWindowTest {
protected:
    std::shared_ptr<engine::TextField> field(engine::Keyboard keyboard, double y = 100) {
        auto f = engine::newTextField(engine.stage(), 160, y, 200, 30);
        f->keyboard = keyboard;
        f->setListener([this](engine::TextField&, engine::InputPhase phase) { phases.push_back(phase); });
        frame();
        return f;
    }
    void frame() {
        driver.requestFrame();
        runEvents();
    }
    // A failed ASSERT here leaves only this helper; the test that called it goes on.
    void edit(const engine::TextField& f) {
        ASSERT_TRUE(canvas().fields().focusAsAgent(f));
        runEvents();
    }
    qtplatform::KeyboardPanel& panel() { return canvas().keyboard(); }
    // Finds the key by its label and turns the centre of its box from content points into canvas
    // pixels, then into the panel's own. With the panel at (0, 380), a centre at (160, 500) on the
    // canvas is clicked at (160, 120). The layout is fetched for each click and kept in a local
    // while `key` points into it.
    void click(const QString& label) {
        const auto layout = panel().layout();
        ASSERT_TRUE(layout);
        const PanelKey* key = layout->keyLabelled(label);
        ASSERT_NE(key, nullptr) << label.toStdString();
        const QPointF at = canvas().letterbox().toWindow(engine::Point{key->box.center().x(), key->box.center().y()});
        QTest::mouseClick(&panel(), Qt::LeftButton, {}, (at - panel().pos()).toPoint());
        runEvents();
    }
    std::vector<engine::InputPhase> phases;
};

QStringList labels(const KeyboardLayout& layout) {
    QStringList all;
    for (const PanelKey& key : layout.keys) all << key.label;
    return all;
}

TEST_F(KeyboardPanel, ShowsTheEditedFieldsKeyboardAboveTheFieldsUntilItsEditingEnds) {
    struct Case {
        engine::Keyboard keyboard;
        double share;
        QStringList has;
        QStringList lacks;
    };
    using K = engine::Keyboard;
    for (const Case& c : {
             Case{K::Number, 0.34, {"0", "9", "delete"}, {"a", "+", "space", "return"}},
             Case{K::Phone, 0.34, {"0", "+", "-", "space", "delete", "return"}, {"a"}},
             Case{K::Default, 0.4, {"ก", "ฝ", "shift", "space", "return", ",", "ABC", "123"}, {"@", "q"}},
             Case{K::Email, 0.4, {"q", "@", ".", "space"}, {","}},
         }) {
        const auto f = field(c.keyboard);
        EXPECT_FALSE(panel().layout()) << "no field is edited yet";
        edit(*f);
        const auto layout = panel().layout();
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->keyboard, c.keyboard);
        const engine::Size content = engine.content();
        EXPECT_NEAR(layout->panel.height(), c.share * content.height, 1e-9);
        EXPECT_DOUBLE_EQ(layout->panel.bottom(), content.height);
        for (const QString& label : c.has) EXPECT_TRUE(labels(*layout).contains(label)) << label.toStdString();
        for (const QString& label : c.lacks) EXPECT_FALSE(labels(*layout).contains(label)) << label.toStdString();
        for (const PanelKey& key : layout->keys) EXPECT_TRUE(layout->panel.contains(key.box)) << key.label.toStdString();

        // Over the bottom of the screen, above the fields.
        const QRect expected = canvas().letterbox().toWindow(engine::Bounds{0, layout->panel.top(), content.width, content.height}).toAlignedRect();
        EXPECT_EQ(panel().geometry(), expected);
        const auto order = canvas().children();
        EXPECT_GT(order.indexOf(&panel()), order.indexOf(canvas().fields().widgetFor(*f)));

        f->setFocus(false);
        frame();
        EXPECT_FALSE(panel().layout()) << "the keyboard goes with the focus";
        EXPECT_TRUE(panel().isHidden());
        f->removeSelf();
        frame();
    }
}

TEST_F(KeyboardPanel, ItsKeysTypeIntoTheField) {
    const auto digits = field(engine::Keyboard::Number);
    edit(*digits);
    for (const char* key : {"0", "8", "1", "7", "delete", "2"}) click(QString::fromLatin1(key));
    EXPECT_EQ(digits->text(), "0812");
    EXPECT_EQ(qobject_cast<QLineEdit*>(canvas().fields().widgetFor(*digits))->text(), "0812");

    // Shift gives one capital; return submits and ends the editing, and the keyboard goes.
    const auto words = field(engine::Keyboard::Default, 200);
    edit(*words);
    for (const char* key : {"ABC", "shift", "o", "k", "space", "shift", "shift", "x"}) click(QString::fromLatin1(key));
    EXPECT_EQ(words->text(), "Ok x");
    phases.clear();
    click("return");
    EXPECT_NE(std::find(phases.begin(), phases.end(), engine::InputPhase::Submitted), phases.end());
    EXPECT_EQ(phases.back(), engine::InputPhase::Ended);
    EXPECT_FALSE(panel().layout());
    EXPECT_EQ(digits->text(), "0812") << "typing went to the edited field only";
}

TEST_F(KeyboardPanel, EveryKeyboardTypesEverythingItsFieldTakesWithItsKeysAlone) {
    struct Case {
        engine::Keyboard keyboard;
        const char* text;  // UTF-8
    };
    using K = engine::Keyboard;
    const std::vector<Case> cases = {
        {K::Number, "0123456789"},
        {K::Phone, "+66 81-234 5678"},
        {K::Password, "Ab1!x9@#"},
        {K::Email, "Shop_1.th@example.com"},
        // Thai with its marks and upper layer, Latin, digits and the symbols of hours and IDs.
        {K::Default, "ร้านข้าวซอย แม่ศรี ๑๒ ฿ 08:00 - 20:00 @shop_1 (ธ.ค.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto f = field(c.keyboard);
        edit(*f);
        for (const QChar wanted : QString::fromUtf8(c.text)) {
            // The key for the character on the page shown, or on another page or layer: first
            // the page key, then the shift, then the character, as a person would look for it.
            auto findOn = [&](const KeyboardLayout& layout) -> const PanelKey* {
                for (const PanelKey& key : layout.keys)
                    if (key.action == PanelKey::Action::Type && key.text == QString(wanted)) return &key;
                return nullptr;
            };
            std::optional<std::pair<qtplatform::KeyPage, bool>> where;
            for (const auto page : {qtplatform::KeyPage::Thai, qtplatform::KeyPage::Letters, qtplatform::KeyPage::Symbols})
                for (const bool shifted : {false, true})
                    if (!where && findOn(KeyboardLayout::of(c.keyboard, engine.content(), shifted, page)) &&
                        KeyboardLayout::of(c.keyboard, engine.content(), shifted, page).page == page)
                        where = {page, shifted};
            ASSERT_TRUE(where) << "no key types \"" << QString(wanted).toStdString() << "\"";
            auto press = [&](const PanelKey& key) {
                const QPointF at = canvas().letterbox().toWindow(engine::Point{key.box.center().x(), key.box.center().y()});
                QTest::mouseClick(&panel(), Qt::LeftButton, {}, (at - panel().pos()).toPoint());
                runEvents();
            };
            auto layout = *panel().layout();
            if (layout.page != where->first) {
                const auto to = std::find_if(layout.keys.begin(), layout.keys.end(), [&](const PanelKey& key) {
                    return key.action == PanelKey::Action::Page && key.page == where->first;
                });
                ASSERT_NE(to, layout.keys.end()) << "a page key leads to the character's page";
                press(*to);
                layout = *panel().layout();
            }
            if (!findOn(layout)) {
                const auto shift = std::find_if(layout.keys.begin(), layout.keys.end(),
                                                [](const PanelKey& key) { return key.action == PanelKey::Action::Shift; });
                ASSERT_NE(shift, layout.keys.end());
                press(*shift);
                layout = *panel().layout();
            }
            const PanelKey* key = findOn(layout);
            ASSERT_NE(key, nullptr) << QString(wanted).toStdString();
            press(*key);
        }
        EXPECT_EQ(f->text(), c.text);
        f->removeSelf();
        frame();
    }
}

TEST_F(KeyboardPanel, CoversWhatTheScreensSlideUncoversInScreenshots) {
    // A screen as the sign-in screen has it: its background slid up by 30 % of the height,
    // leaving the bottom of the stage bare.
    const engine::Size content = engine.content();
    auto screen = engine::newGroup(engine.stage());
    auto background = engine::newRect(*screen, content.width / 2, content.height / 2, content.width, content.height);
    background->fill = engine::Color::rgb255(0, 173, 239);
    // Moves the lower edge of the background up to 70 % of the height; the stage below it is black
    // in a screenshot.
    screen->y = -0.3 * content.height;

    auto blackRows = [](const QImage& shot) {
        int rows = 0;
        for (int y = 0; y < shot.height(); ++y) {
            bool black = true;
            // Looks at every seventh pixel and stops at the first that isn't black. The mask
            // leaves out alpha, so opaque black counts as 0.
            for (int x = 0; x < shot.width() && black; x += 7) black = (shot.pixel(x, y) & 0xffffff) == 0;
            rows += black;
        }
        return rows;
    };
    for (const engine::Keyboard keyboard : {engine::Keyboard::Number, engine::Keyboard::Phone,
                                           engine::Keyboard::Default, engine::Keyboard::Email}) {
        const auto f = field(keyboard);
        const QImage before = canvas().screenshot();
        // Just under the 30 % of the slide, to allow for rounding to whole pixel rows.
        EXPECT_GT(blackRows(before), 0.29 * before.height()) << "the bare band this guards against";
        edit(*f);
        const QImage shot = canvas().screenshot();
        // The panels take 34 % or 40 % of the height, more than the 30 % left bare, so no black
        // row may remain.
        EXPECT_EQ(blackRows(shot), 0) << "keyboard " << static_cast<int>(keyboard);
        const QColor panelColour = shot.pixelColor(2, shot.height() - 2);
        EXPECT_EQ(panelColour, QColor(209, 212, 217)) << "the keyboard's own colour at its edge";
        // Takes the keyboard away too, so the next round's first screenshot shows the bare band
        // again.
        f->removeSelf();
        frame();
    }
}

}  // namespace

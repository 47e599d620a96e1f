// The phone's keyboard, which the desktop draws over the bottom of the screen while a native
// field is being edited, so that the screen's slide for the keyboard shows what a phone shows:
// the keyboard where the phone's would be, never a black band. It is a picture of the field's
// keyboard type, about as high as a phone's: the keypad for numbers (a third of the screen),
// the dial pad for phone numbers, letters for the rest (two fifths), with "@" for e-mail.
// Its keys type into the field like the desktop's own keys do.
//
// The letters keyboards have pages, as a phone's do, so that every character a field takes has
// a key: a text field starts on the Thai letters (with a shift for the Thai letters, digits and
// marks of the upper layer), "ABC" goes to the Latin letters, "123" to digits and symbols; the
// keyboards for e-mail and passwords start on the Latin letters and have no Thai page.
#pragma once

#include "letterbox.h"

#include "engine/text_field.h"

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace qtplatform {

// The pages of the letters keyboards.
enum class KeyPage { Letters, Thai, Symbols };

struct PanelKey {
    enum class Action { Type, Backspace, Return, Shift, Page };
    QString label;      // as drawn
    QString subLabel;   // the letters under a keypad digit
    Action action = Action::Type;
    QString text;       // what Type enters
    QRectF box;         // content points
    KeyPage page = KeyPage::Letters;  // where a Page key goes
};

struct KeyboardLayout {
    engine::Keyboard keyboard = engine::Keyboard::Default;
    KeyPage page = KeyPage::Letters;
    QRectF panel;  // content points, along the bottom of the content area
    std::vector<PanelKey> keys;

    // The panel's height share of the content area for a keyboard type.
    static double heightShare(engine::Keyboard keyboard);
    // The page a letters keyboard opens on.
    static KeyPage firstPage(engine::Keyboard keyboard);
    // `shifted`: the letters are capitals, or the Thai upper layer (for one key, as after a
    // phone's shift key). A page the keyboard has not is its first page.
    static KeyboardLayout of(engine::Keyboard keyboard, engine::Size content, bool shifted = false,
                             std::optional<KeyPage> page = std::nullopt);
    const PanelKey* keyAt(engine::Point at) const;
    // The first key drawn with this label, a letter in either case, or that types exactly this
    // text (a Thai mark, drawn on a dotted circle).
    const PanelKey* keyLabelled(const QString& label) const;
};

// The colour of the keys' labels.
QColor keyLabelInk();

// Paints the panel; the painter maps content points to its device.
void paintKeyboard(QPainter& painter, const KeyboardLayout& layout);

// The panel in the window: shown over the canvas, above the native fields, while `follow`
// gives it a keyboard; a click on a key gives that key to `press`. It never takes the keyboard
// focus, so the field keeps it.
class KeyboardPanel : public QWidget {
public:
    using Press = std::function<void(const PanelKey&)>;
    KeyboardPanel(QWidget& canvas, Press press);

    // The keyboard of the field being edited, or nothing to hide the panel.
    void follow(std::optional<engine::Keyboard> keyboard, engine::Size content, const Letterbox& letterbox);
    // The layout drawn now; nothing while the panel is hidden.
    std::optional<KeyboardLayout> layout() const;
    // Presses a key as a click on it would: its action, and a shift that ends after one letter.
    void press(const PanelKey& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Press press_;
    std::optional<engine::Keyboard> keyboard_;
    engine::Size content_;
    Letterbox letterbox_;
    bool shifted_ = false;
    KeyPage page_ = KeyPage::Letters;
};

}  // namespace qtplatform

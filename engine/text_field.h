// A native text field or text box of the platform, placed in the display tree like any other
// object so that it moves with its group (a screen sliding up for the keyboard takes its
// fields along). The platform lays a real input over the canvas at the field's content bounds
// each frame; as on a phone, that input draws above every display object, which is why screens
// hide their fields (visible = false) under pickers and popups.
//
// Text typed by the agent arrives through setTextFromUser(), which fires `editing`; text set by
// the app through setText() fires nothing. Removing the field removes the native input.
#pragma once

#include "display.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class InputPhase { Began, Editing, Submitted, Ended };
enum class Keyboard { Default, Number, Phone, Password, Email };

// What of `text` a phone's keyboard of this type lets into a field, typed or pasted: the number
// keyboard only the digits 0-9, the phone keyboard digits, "+", "-" and " ", every other keyboard
// (e-mail included) any text. A pasted text keeps its allowed characters in their order.
std::string typeableText(Keyboard keyboard, std::string_view text);

class TextField : public DisplayObject {
public:
    using Listener = std::function<void(TextField&, InputPhase)>;

    // multiline: a text box rather than a one-line field.
    static std::shared_ptr<TextField> make(double width, double height, bool multiline = false);

    double width = 0;
    double height = 0;
    std::string placeholder;
    double fontSize = 14;
    Align align = Align::Left;
    Color textColor = Color::black();
    bool hasBackground = true;
    bool secure = false;
    bool editable = true;
    Keyboard keyboard = Keyboard::Default;

    bool multiline() const { return multiline_; }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    bool focused() const { return focused_; }
    // Whether the agent is editing the field now: from the platform's begin to its end. A focus
    // the app asks for counts only once the platform has begun the editing.
    bool editing() const { return editing_; }
    // Asks the platform to give this field the keyboard focus (or to take it away).
    void setFocus(bool focused) { focused_ = focused; }

    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Called by the platform when the agent acts on the native input. The text keeps only what
    // the field's keyboard lets in; a change that leaves nothing new fires nothing.
    void setTextFromUser(std::string text);
    void beginEditingFromUser();
    void endEditingFromUser(bool submitted);

    Size contentSize() const override { return {width, height}; }

private:
    explicit TextField(bool multiline) : DisplayObject(Kind::TextField), multiline_(multiline) {}
    void fire(InputPhase phase);

    bool multiline_;
    std::string text_;
    bool focused_ = false;
    bool editing_ = false;
    Listener listener_;
};

std::shared_ptr<TextField> newTextField(Group& parent, double x, double y, double width, double height);
// A text box of several lines.
std::shared_ptr<TextField> newTextBox(Group& parent, double x, double y, double width, double height);

// Every field in the tree below root, in painting order (the order an agent sees them on screen
// from top of the list to bottom is the app's concern).
void collectTextFields(const Group& root, std::vector<std::shared_ptr<TextField>>& out);

}  // namespace engine

#include "text_field.h"

namespace engine {

std::shared_ptr<TextField> TextField::make(double width, double height, bool multiline) {
    auto field = std::shared_ptr<TextField>(new TextField(multiline));
    field->width = width;
    field->height = height;
    return field;
}

std::string typeableText(Keyboard keyboard, std::string_view text) {
    const auto keeps = [keyboard](char c) {
        const bool digit = c >= '0' && c <= '9';
        switch (keyboard) {
            case Keyboard::Number: return digit;
            case Keyboard::Phone: return digit || c == '+' || c == '-' || c == ' ';
            case Keyboard::Default:
            case Keyboard::Password:
            case Keyboard::Email: return true;
        }
        return true;
    };
    std::string kept;
    kept.reserve(text.size());
    // Every byte of a multi-byte UTF-8 character is >= 0x80, so no part of one is ever kept on
    // its own by the digit keyboards.
    for (const char c : text)
        if (keeps(c)) kept += c;
    return kept;
}

void TextField::setTextFromUser(std::string text) {
    if (removed()) return;
    std::string kept = typeableText(keyboard, text);
    // A key the keyboard does not have, or a paste of nothing it has, changes nothing.
    if (kept.size() != text.size() && kept == text_) return;
    text_ = std::move(kept);
    fire(InputPhase::Editing);
}

void TextField::beginEditingFromUser() {
    if (removed()) return;
    focused_ = true;
    editing_ = true;
    fire(InputPhase::Began);
}

void TextField::endEditingFromUser(bool submitted) {
    if (removed()) return;
    if (submitted) fire(InputPhase::Submitted);
    focused_ = false;
    editing_ = false;
    fire(InputPhase::Ended);
}

void TextField::fire(InputPhase phase) {
    // The listener may remove this field; keep it alive until the call returns.
    auto keep = shared_from_this();
    if (listener_) listener_(*this, phase);
}

namespace {

std::shared_ptr<TextField> place(std::shared_ptr<TextField> field, Group& parent, double x, double y) {
    field->x = x;
    field->y = y;
    parent.insert(field);
    return field;
}

}  // namespace

std::shared_ptr<TextField> newTextField(Group& parent, double x, double y, double width, double height) {
    return place(TextField::make(width, height), parent, x, y);
}

std::shared_ptr<TextField> newTextBox(Group& parent, double x, double y, double width, double height) {
    return place(TextField::make(width, height, true), parent, x, y);
}

void collectTextFields(const Group& root, std::vector<std::shared_ptr<TextField>>& out) {
    for (const auto& child : root.children()) {
        if (child->kind() == Kind::TextField)
            out.push_back(std::static_pointer_cast<TextField>(child));
        else if (child->kind() == Kind::Group)
            collectTextFields(static_cast<const Group&>(*child), out);
    }
}

}  // namespace engine

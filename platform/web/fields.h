// The native fields: after every frame, each text field of the tree that is shown whole gets an
// HTML input over the canvas at its place (a text box: a textarea), with the field's text,
// placeholder, font size, colour and keyboard; one that is cut off or hidden has its input
// hidden, and a removed field's input goes. The agent's typing comes back through the engine's
// own typing rules (TextField::setTextFromUser), and the input then shows what the field kept.
#pragma once

#include "painter.h"

#include "engine/text_field.h"

#include <memory>
#include <vector>

namespace webplatform {

class NativeFields {
public:
    void sync(const engine::Group& root, engine::Size content, const Letterbox& box);

    // Events of the input of field `id`.
    void typed(int id, const std::string& text);
    void began(int id);
    void ended(int id, bool submitted);
    std::shared_ptr<engine::TextField> field(int id) const;
    // The field whose input is being edited, if any.
    std::shared_ptr<engine::TextField> editing() const;

    // For a tour: whether the field has its input, and the agent's focus and typing on it.
    bool has(const engine::TextField& field) const;
    void focusAsAgent(const engine::TextField& field);
    void typeAsAgent(const engine::TextField& field, const std::string& text);

private:
    struct Entry {
        int id;
        engine::Weak<engine::TextField> field;
        bool knownFocus = false;  // the field's focus as last seen
        bool editing = false;     // the input is being edited (its begin went to the field)
        bool shown = false;
    };
    Entry* find(int id);
    Entry* find(const engine::TextField& field);
    void end(Entry& entry, bool submitted);

    std::vector<Entry> entries_;
    int next_ = 1;
};

}  // namespace webplatform

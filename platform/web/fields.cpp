#include "fields.h"

#include "bridge.h"

#include "engine/query.h"

#include <algorithm>

namespace webplatform {

void NativeFields::sync(const engine::Group& root, engine::Size content, const Letterbox& box) {
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(root, fields);
    // Inputs lie only where nothing drawn above covers them; the rest the painter draws.
    const auto native = engine::nativeTextFields(root, content);
    std::vector<Entry> kept;
    for (const auto& field : fields) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.id != 0 && e.field.lock() == field; });
        Entry entry = it != entries_.end() ? *it : Entry{next_++, engine::weak(field)};
        if (it != entries_.end()) it->id = 0;
        if (field->focused() != entry.knownFocus) {
            entry.knownFocus = field->focused();
            // The app took the focus away: the editing ends as the agent's would.
            if (!entry.knownFocus) end(entry, false);
        }
        const bool shown = std::find(native.begin(), native.end(), field) != native.end();
        if (shown) {
            // The input lies on the field's pixels as the painter places them: a scrolled form's
            // content on whole pixels, wherever its glide stopped between them.
            const Transform t = paintedTransform(*field, root, box);
            const engine::Size size = field->contentSize();
            const double left = t.tx - field->anchorX * size.width * t.sx;
            const double top = t.ty - field->anchorY * size.height * t.sy;
            double color[4] = {field->textColor.r, field->textColor.g, field->textColor.b, field->textColor.a};
            orvani_js_field_show(entry.id, field->multiline(), left, top, size.width * t.sx, size.height * t.sy,
                                 field->text().c_str(), field->placeholder.c_str(), field->fontSize * box.scale,
                                 static_cast<int>(field->align), color, field->hasBackground, field->secure,
                                 field->editable, static_cast<int>(field->keyboard), field->focused());
        } else if (entry.shown) {
            // A hidden input loses the focus; its editing ends.
            orvani_js_field_hide(entry.id);
            end(entry, false);
        }
        entry.shown = shown;
        kept.push_back(entry);
    }
    for (const Entry& gone : entries_)
        if (gone.id != 0) orvani_js_field_remove(gone.id);
    entries_ = std::move(kept);
}

NativeFields::Entry* NativeFields::find(int id) {
    for (Entry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

NativeFields::Entry* NativeFields::find(const engine::TextField& field) {
    for (Entry& e : entries_)
        if (e.field.lock().get() == &field) return &e;
    return nullptr;
}

bool NativeFields::has(const engine::TextField& field) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.shown && e.field.lock().get() == &field; });
}

void NativeFields::focusAsAgent(const engine::TextField& field) {
    Entry* entry = find(field);
    if (!entry) return;
    // One field has the focus: the one that had it ends its editing.
    for (Entry& other : entries_)
        if (&other != entry && other.editing) {
            end(other, false);
            orvani_js_field_focus(other.id, 0);
        }
    began(entry->id);
    orvani_js_field_focus(entry->id, 1);
}

void NativeFields::typeAsAgent(const engine::TextField& field, const std::string& text) {
    Entry* entry = find(field);
    if (!entry) return;
    const int id = entry->id;
    began(id);
    const auto f = this->field(id);
    if (!f) return;
    const std::string kept = engine::typeableText(f->keyboard, text);
    orvani_js_field_value(id, kept.c_str());
    f->setTextFromUser(kept);
    if (Entry* still = find(id)) end(*still, false);
    orvani_js_field_focus(id, 0);
}

std::shared_ptr<engine::TextField> NativeFields::field(int id) const {
    for (const Entry& e : entries_)
        if (e.id == id) return e.field.lock();
    return nullptr;
}

std::shared_ptr<engine::TextField> NativeFields::editing() const {
    for (const Entry& e : entries_)
        if (e.editing) return e.field.lock();
    return nullptr;
}

void NativeFields::typed(int id, const std::string& text) {
    Entry* entry = find(id);
    const auto f = field(id);
    if (!entry || !f) return;
    // The phone's first keystroke may come before its focus event.
    began(id);
    const std::string kept = engine::typeableText(f->keyboard, text);
    // What the field's keyboard has no key for never shows: the input is put back at once.
    if (kept != text) orvani_js_field_value(id, kept.c_str());
    f->setTextFromUser(kept);
}

void NativeFields::began(int id) {
    Entry* entry = find(id);
    const auto f = field(id);
    if (!entry || !f || entry->editing) return;
    entry->editing = true;
    entry->knownFocus = true;
    f->beginEditingFromUser();
}

void NativeFields::ended(int id, bool submitted) {
    if (Entry* entry = find(id)) end(*entry, submitted);
}

void NativeFields::end(Entry& entry, bool submitted) {
    if (!entry.editing) return;
    entry.editing = false;
    entry.knownFocus = false;
    if (auto f = entry.field.lock()) f->endEditingFromUser(submitted);
}

}  // namespace webplatform

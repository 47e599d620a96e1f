#include "native_fields.h"

#include "text_layout.h"

#include "engine/query.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <set>

namespace qtplatform {

namespace {

Qt::Alignment alignmentOf(engine::Align align) {
    switch (align) {
        case engine::Align::Left: return Qt::AlignLeft | Qt::AlignVCenter;
        case engine::Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case engine::Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

Qt::InputMethodHints hintsOf(engine::Keyboard keyboard) {
    switch (keyboard) {
        case engine::Keyboard::Default: return Qt::ImhNone;
        case engine::Keyboard::Number: return Qt::ImhDigitsOnly;
        case engine::Keyboard::Phone: return Qt::ImhDialableCharactersOnly;
        case engine::Keyboard::Password: return Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
        case engine::Keyboard::Email: return Qt::ImhEmailCharactersOnly;
    }
    return Qt::ImhNone;
}

void applyLook(QWidget& widget, const engine::TextField& field, double scale) {
    QFont font(systemFontFamily());
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(field.fontSize * scale))));
    if (widget.font() != font) widget.setFont(font);

    QPalette palette = widget.palette();
    const engine::Color c = field.textColor;
    palette.setColor(QPalette::Text, QColor::fromRgbF(c.r, c.g, c.b, c.a));
    palette.setColor(QPalette::Base, field.hasBackground ? QColor(Qt::white) : QColor(Qt::transparent));
    if (widget.palette() != palette) widget.setPalette(palette);

    const Qt::InputMethodHints hints = hintsOf(field.keyboard);
    if (widget.inputMethodHints() != hints) widget.setInputMethodHints(hints);
}

void applyLineEdit(QLineEdit& edit, const engine::TextField& field) {
    const QString placeholder = QString::fromStdString(field.placeholder);
    if (edit.placeholderText() != placeholder) edit.setPlaceholderText(placeholder);
    const Qt::Alignment alignment = alignmentOf(field.align);
    if (edit.alignment() != alignment) edit.setAlignment(alignment);
    if (edit.hasFrame() != field.hasBackground) edit.setFrame(field.hasBackground);
    const auto echo = field.secure ? QLineEdit::Password : QLineEdit::Normal;
    if (edit.echoMode() != echo) edit.setEchoMode(echo);
    if (edit.isReadOnly() == field.editable) edit.setReadOnly(!field.editable);
}

void applyTextBox(QPlainTextEdit& box, const engine::TextField& field) {
    const QString placeholder = QString::fromStdString(field.placeholder);
    if (box.placeholderText() != placeholder) box.setPlaceholderText(placeholder);
    QTextOption option = box.document()->defaultTextOption();
    const Qt::Alignment alignment = alignmentOf(field.align) & Qt::AlignHorizontal_Mask;
    if (option.alignment() != alignment) {
        option.setAlignment(alignment);
        box.document()->setDefaultTextOption(option);
    }
    const auto shape = field.hasBackground ? QFrame::StyledPanel : QFrame::NoFrame;
    if (box.frameShape() != shape) box.setFrameShape(shape);
    if (box.isReadOnly() == field.editable) box.setReadOnly(!field.editable);
}

}  // namespace

NativeFields::NativeFields(QWidget& canvas, EngineDriver& driver) : canvas_(canvas), driver_(driver) {}

NativeFields::~NativeFields() {
    for (auto& entry : entries_)
        if (entry->widget) entry->widget->removeEventFilter(this);
}

void NativeFields::sync(const engine::Group& root, engine::Size content, const Letterbox& letterbox) {
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(root, fields);
    std::set<const engine::TextField*> present;
    for (const auto& field : fields) present.insert(field.get());
    std::set<const engine::TextField*> native;
    if (!fields.empty())
        for (const auto& field : engine::nativeTextFields(root, content)) native.insert(field.get());

    std::erase_if(entries_, [&](const std::unique_ptr<Entry>& entry) {
        const auto field = entry->field.lock();
        if (field && present.count(field.get())) return false;
        if (entry->widget) {
            entry->widget->removeEventFilter(this);
            if (entry->widget->hasFocus()) entry->widget->clearFocus();
            delete entry->widget;
        }
        return true;
    });

    for (const auto& field : fields) {
        Entry* entry = find(*field);
        update(entry ? *entry : create(field), *field, native.count(field.get()) > 0, letterbox);
    }
    screenOrder_.clear();
    if (!fields.empty())
        for (const auto& field : engine::shownTextFields(root, content)) screenOrder_.push_back(engine::weak(field));
}

bool NativeFields::moveByTab(Entry& from, bool forward) {
    const auto field = from.field.lock();
    auto at = std::find_if(screenOrder_.begin(), screenOrder_.end(),
                           [&](const auto& shown) { return shown.lock() == field; });
    if (at == screenOrder_.end()) return true;
    // The next editable one; none further: the focus stays.
    Entry* next = nullptr;
    while (!next) {
        if (forward ? at + 1 == screenOrder_.end() : at == screenOrder_.begin()) return true;
        at += forward ? 1 : -1;
        const auto candidate = at->lock();
        Entry* entry = candidate && candidate->editable ? find(*candidate) : nullptr;
        if (entry && entry->widget && !entry->widget->isHidden()) next = entry;
    }
    endEditing(from, false);
    // Not Qt's tab focus, which selects the whole text: the cursor goes to the end, as a tap
    // at the end of the text puts it.
    next->widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(next->widget.data())) {
        edit->deselect();
        edit->end(false);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(next->widget.data())) {
        QTextCursor cursor = box->textCursor();
        cursor.movePosition(QTextCursor::End);
        box->setTextCursor(cursor);
    }
    beginEditing(*next);
    return true;
}

NativeFields::Entry& NativeFields::create(const std::shared_ptr<engine::TextField>& field) {
    auto entry = std::make_unique<Entry>();
    entry->field = engine::weak(field);
    entry->raw = field.get();
    Entry* e = entry.get();
    if (field->multiline()) {
        auto* box = new QPlainTextEdit(&canvas_);
        connect(box, &QPlainTextEdit::textChanged, this, [this, e, box] {
            if (!applying_) userTyped(*e, box->toPlainText());
        });
        entry->widget = box;
    } else {
        auto* edit = new QLineEdit(&canvas_);
        connect(edit, &QLineEdit::textEdited, this, [this, e](const QString& text) { userTyped(*e, text); });
        connect(edit, &QLineEdit::returnPressed, this, [this, e] {
            beginEditing(*e);
            endEditing(*e, true);
        });
        entry->widget = edit;
    }
    entry->widget->installEventFilter(this);
    entries_.push_back(std::move(entry));
    return *e;
}

void NativeFields::update(Entry& entry, const engine::TextField& field, bool native, const Letterbox& letterbox) {
    QWidget& widget = *entry.widget;
    const QRect geometry = letterbox.toWindow(field.contentBounds()).toAlignedRect();
    if (widget.geometry() != geometry) widget.setGeometry(geometry);
    applyLook(widget, field, letterbox.scale());
    if (auto* edit = qobject_cast<QLineEdit*>(&widget))
        applyLineEdit(*edit, field);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(&widget))
        applyTextBox(*box, field);
    if (field.text() != entry.knownText) setWidgetText(entry, field.text());

    // Otherwise the canvas draws the field's text in its place.
    const bool shown = native && !geometry.isEmpty();
    // Hiding the focused widget would hand the focus to the next field, which would then
    // report editing the agent never began.
    if (!shown && widget.hasFocus()) widget.clearFocus();
    if (widget.isHidden() == shown) widget.setVisible(shown);

    if (field.focused() != entry.knownFocus) {
        entry.knownFocus = field.focused();
        if (entry.knownFocus && shown) {
            widget.setFocus(Qt::OtherFocusReason);
        } else if (!entry.knownFocus) {
            if (widget.hasFocus()) widget.clearFocus();
            if (entry.editing) endEditing(entry, false);
        }
    }
}

void NativeFields::setWidgetText(Entry& entry, const std::string& text) {
    entry.knownText = text;
    const QString qtext = QString::fromStdString(text);
    applying_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(entry.widget.data())) {
        if (edit->text() != qtext) edit->setText(qtext);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(entry.widget.data())) {
        if (box->toPlainText() != qtext) box->setPlainText(qtext);
    }
    applying_ = false;
}

void NativeFields::userTyped(Entry& entry, const QString& text) {
    // Keys reach only an input that has the focus, but a window that is not active (offscreen)
    // hears of no focus: the first keystroke then begins the editing.
    beginEditing(entry);
    const auto field = entry.field.lock();
    const std::string typed = text.toStdString();
    const std::string kept = engine::typeableText(field ? field->keyboard : engine::Keyboard::Default, typed);
    // What the field's keyboard has no key for never shows, so the widget is put back at once;
    // the engine's field keeps only the same text.
    if (kept != typed) keepOnly(entry, kept);
    if (kept == entry.knownText) return;
    entry.knownText = kept;
    driver_.deliver([field = entry.field, kept] {
        if (auto f = field.lock()) f->setTextFromUser(kept);
    });
}

void NativeFields::keepOnly(Entry& entry, const std::string& kept) {
    const auto field = entry.field.lock();
    if (!field) return;
    // The cursor stays after the same kept characters as before.
    const auto keptLength = [&field](const QString& before) {
        return static_cast<int>(QString::fromStdString(engine::typeableText(field->keyboard, before.toStdString())).size());
    };
    const QString text = QString::fromStdString(kept);
    applying_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(entry.widget.data())) {
        const int cursor = keptLength(edit->text().left(edit->cursorPosition()));
        edit->setText(text);
        edit->setCursorPosition(cursor);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(entry.widget.data())) {
        QTextCursor at = box->textCursor();
        const int cursor = keptLength(box->toPlainText().left(at.position()));
        box->setPlainText(text);
        at = box->textCursor();
        at.setPosition(cursor);
        box->setTextCursor(at);
    }
    applying_ = false;
}

void NativeFields::beginEditing(Entry& entry) {
    if (entry.editing) return;
    entry.editing = true;
    entry.knownFocus = true;
    driver_.deliver([field = entry.field] {
        if (auto f = field.lock()) f->beginEditingFromUser();
    });
}

void NativeFields::endEditing(Entry& entry, bool submitted) {
    if (!entry.editing) return;
    entry.editing = false;
    entry.knownFocus = false;
    // However the editing ended (Return, the back key, the app, an alert or dialog that took the
    // keyboard), an input left with the focus would blink its cursor and look edited with the
    // keyboard closed, and the window would hand the focus back to it when active again.
    if (entry.widget) entry.widget->clearFocus();
    driver_.deliver([field = entry.field, submitted] {
        if (auto f = field.lock()) f->endEditingFromUser(submitted);
    });
}

bool NativeFields::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::KeyPress && !(keyTaker_ && keyTaker_())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (Entry* entry = find(watched)) {
                const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
                moveByTab(*entry, !back);
                return true;  // never a tab character in a box, never Qt's own order
            }
        }
    }
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod ||
        type == QEvent::ShortcutOverride) {
        if (QWidget* taker = keyTaker_ && find(watched) ? keyTaker_() : nullptr) {
            // An alert over the screen: the field types nothing, and the alert hears the keys.
            if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
                auto* key = static_cast<QKeyEvent*>(event);
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
                QCoreApplication::sendEvent(taker->focusWidget() ? taker->focusWidget() : taker, &copy);
            }
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        if (Entry* entry = find(watched)) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (event->type() == QEvent::FocusOut) {
                endEditing(*entry, false);
            } else if (reason == Qt::ActiveWindowFocusReason && !entry->editing && !entry->knownFocus) {
                // The window got its focus back (a dialog or an alert closed): Qt hands it to
                // the field that last had it, but a phone opens no keyboard by itself, only for
                // a field the app gave the focus.
                QTimer::singleShot(0, entry->widget, [widget = entry->widget] {
                    if (widget && widget->hasFocus()) widget->clearFocus();
                });
            } else {
                beginEditing(*entry);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

bool NativeFields::closeKeyboard() {
    bool closed = false;
    for (const auto& entry : entries_) {
        if (!entry->editing) continue;
        closed = true;
        endEditing(*entry, false);
        if (entry->widget && entry->widget->hasFocus()) entry->widget->clearFocus();
    }
    return closed;
}

NativeFields::Entry* NativeFields::find(const QObject* widget) const {
    for (const auto& entry : entries_)
        if (entry->widget == widget) return entry.get();
    return nullptr;
}

NativeFields::Entry* NativeFields::find(const engine::TextField& field) const {
    for (const auto& entry : entries_)
        if (entry->raw == &field && entry->field.lock().get() == &field) return entry.get();
    return nullptr;
}

QWidget* NativeFields::widgetFor(const engine::TextField& field) const {
    const Entry* entry = find(field);
    return entry ? entry->widget.data() : nullptr;
}

bool NativeFields::typeAsAgent(const engine::TextField& field, const std::string& text) {
    Entry* entry = find(field);
    if (!entry || !entry->widget) return false;
    beginEditing(*entry);
    entry->widget->setFocus(Qt::OtherFocusReason);
    const QString qtext = QString::fromStdString(text);
    if (auto* edit = qobject_cast<QLineEdit*>(entry->widget.data())) {
        edit->selectAll();
        edit->insert(qtext);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(entry->widget.data())) {
        box->selectAll();
        box->insertPlainText(qtext);
    }
    endEditing(*entry, false);
    entry->widget->clearFocus();
    return true;
}

bool NativeFields::focusAsAgent(const engine::TextField& field) {
    Entry* entry = find(field);
    if (!entry || !entry->widget) return false;
    // Offscreen no focus moves between widgets: the field that had it ends its editing here.
    for (const auto& other : entries_)
        if (other.get() != entry && other->editing) endEditing(*other, false);
    entry->widget->setFocus(Qt::OtherFocusReason);
    beginEditing(*entry);
    return true;
}

NativeFields::Entry* NativeFields::edited() const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const Entry& entry = **it;
        if (!entry.editing || !entry.widget || entry.widget->isHidden()) continue;
        const auto field = entry.field.lock();
        if (field && field->editable) return it->get();
    }
    return nullptr;
}

std::optional<engine::Keyboard> NativeFields::keyboardInUse() const {
    const Entry* entry = edited();
    if (!entry) return std::nullopt;
    const auto field = entry->field.lock();
    return field ? std::optional(field->keyboard) : std::nullopt;
}

bool NativeFields::sendKey(int qtKey, const QString& text) {
    const Entry* entry = edited();
    if (!entry) return false;
    QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
    QCoreApplication::sendEvent(entry->widget.data(), &press);
    // The press may have ended the editing (Return) and the widget may be gone with its field.
    if (entry->widget) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
        QCoreApplication::sendEvent(entry->widget.data(), &release);
    }
    return true;
}

std::vector<QWidget*> NativeFields::shownWidgets() const {
    std::vector<QWidget*> shown;
    for (const auto& entry : entries_)
        if (entry->widget && !entry->widget->isHidden()) shown.push_back(entry->widget.data());
    return shown;
}

}  // namespace qtplatform

// Native fields: a real Qt input (QLineEdit, or QPlainTextEdit for a text box) over the
// canvas for every TextField in the display tree, placed at the field's scaled bounds and
// synced after each frame. The input shows only for the fields that engine::nativeTextFields
// names; the canvas paints the others' text (canvas_painter.h). What the agent does comes back to the field as events through the
// engine driver: typing → setTextFromUser (only what the field's keyboard has keys for: a
// letter typed or pasted into a number field never shows), focus in → beginEditingFromUser, Return →
// endEditingFromUser(true), focus out → endEditingFromUser(false). The events hold weak
// handles: a field may be gone by the time they run.
//
// The app's own changes are applied when they happen: text it sets, and focus it asks for or
// takes away. A widget is deleted with its field.
#pragma once

#include "engine_driver.h"
#include "letterbox.h"

#include "engine/text_field.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qtplatform {

class NativeFields : public QObject {
public:
    NativeFields(QWidget& canvas, EngineDriver& driver);
    ~NativeFields() override;

    void sync(const engine::Group& root, engine::Size content, const Letterbox& letterbox);

    QWidget* widgetFor(const engine::TextField& field) const;
    // Types `text` into the field as the agent would: focus, replace the text through the
    // widget, end editing. False when the field has no widget yet.
    bool typeAsAgent(const engine::TextField& field, const std::string& text);
    // Gives the field the keyboard focus as a tap on it would, and leaves it there. False when
    // the field has no widget yet.
    bool focusAsAgent(const engine::TextField& field);
    // The widgets on screen, bottom first.
    std::vector<QWidget*> shownWidgets() const;
    // The keyboard type of the shown, editable field being edited: the keyboard a phone shows.
    std::optional<engine::Keyboard> keyboardInUse() const;
    // A key press and release (Qt key, and the text it types) at the field being edited, as the
    // desktop's keyboard would send it. False when no field is being edited.
    bool sendKey(int qtKey, const QString& text);
    // Closes the keyboard as a phone's back key does, or an alert or dialog that takes it: the
    // field being edited loses the focus and ends its editing. False when none was edited.
    bool closeKeyboard();
    // Where the keys that reach a field go instead while something covers the screen (the newest
    // open alert); nothing: the field takes them.
    void setKeyTaker(std::function<QWidget*()> taker) { keyTaker_ = std::move(taker); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        engine::Weak<engine::TextField> field;
        const engine::TextField* raw = nullptr;
        QPointer<QWidget> widget;
        std::string knownText;    // the text the field and the widget last agreed on
        bool knownFocus = false;  // the field's focus as last seen
        bool editing = false;
    };

    Entry& create(const std::shared_ptr<engine::TextField>& field);
    // `native`: the widget shows (engine::nativeTextFields); else the canvas paints the field.
    void update(Entry& entry, const engine::TextField& field, bool native, const Letterbox& letterbox);
    void setWidgetText(Entry& entry, const std::string& text);
    void userTyped(Entry& entry, const QString& text);
    // Puts the widget's text back to what its keyboard lets in.
    void keepOnly(Entry& entry, const std::string& kept);
    void beginEditing(Entry& entry);
    void endEditing(Entry& entry, bool submitted);
    Entry* find(const QObject* widget) const;
    Entry* find(const engine::TextField& field) const;
    Entry* edited() const;
    // Tab and Shift+Tab: the next or the previous shown field in screen order takes the
    // keyboard, its text not selected. True when the key was one of them.
    bool moveByTab(Entry& from, bool forward);

    QWidget& canvas_;
    EngineDriver& driver_;
    std::vector<std::unique_ptr<Entry>> entries_;
    // The fields shown at the last sync, top to bottom, then left to right.
    std::vector<engine::Weak<engine::TextField>> screenOrder_;
    bool applying_ = false;  // the widget's text is being set by the app, not typed
    std::function<QWidget*()> keyTaker_;
};

}  // namespace qtplatform

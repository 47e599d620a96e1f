#include "drawn_texts.h"

#include "engine/query.h"
#include "platform/tour/drawn_texts.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace qtplatform {

namespace {

using tour::contains;
using tour::toRgba;
using tour::without;

shots::Rgba toRgba(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()),
            static_cast<std::uint8_t>(c.alpha())};
}

tour::Placement placementOf(const Letterbox& screen) {
    return {screen.scaleX, screen.scaleY, screen.offsetX, screen.offsetY};
}

// The whole device pixels inside a box of content points.
shots::Box pixelsInside(const Letterbox& screen, const engine::Bounds& b) { return placementOf(screen).pixelsInside(b); }

}  // namespace

std::vector<shots::DrawnText> textsToSee(const ScreenParts& parts, QSize pixels, const NativeFields& fields) {
    if (!parts.stage) return {};
    const Letterbox screen = Letterbox::fit(pixels, parts.content);
    const shots::Box whole = pixelsInside(screen, {0, 0, parts.content.width, parts.content.height});

    // Covers above the whole canvas: the fields with a background, the keyboard, the status bar
    // (translucent, so its band is left out) and the activity indicator.
    std::vector<shots::Box> above;
    std::vector<std::pair<const engine::TextField*, QWidget*>> shownFields;
    for (const auto& field : engine::shownTextFields(*parts.stage, parts.content)) {
        QWidget* widget = fields.widgetFor(*field);
        if (!widget || std::find(parts.fields.begin(), parts.fields.end(), widget) == parts.fields.end()) continue;
        shownFields.emplace_back(field.get(), widget);
        if (field->hasBackground) above.push_back(pixelsInside(screen, field->contentBounds()));
    }
    shots::Box keyboard;
    if (parts.keyboard) {
        const QRectF k = parts.keyboard->panel;
        keyboard = pixelsInside(screen, {k.left(), k.top(), k.right(), k.bottom()});
        above.push_back(keyboard);
    }
    if (parts.overlays.statusBarTranslucent && parts.statusBarHeight > 0)
        above.push_back(pixelsInside(screen, {0, 0, parts.content.width, parts.statusBarHeight}));
    if (parts.overlays.activityIndicator) {
        const QRectF a = activityIndicatorBox(parts.content);
        above.push_back(pixelsInside(screen, {a.left(), a.top(), a.right(), a.bottom()}));
    }

    std::vector<shots::DrawnText> texts = tour::treeTexts(*parts.stage, parts.content, placementOf(screen), above);

    int number = 0;
    for (const auto& [field, widget] : shownFields) {
        ++number;
        QColor colour;
        bool empty = true;
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            empty = line->text().isEmpty();
            if (empty && line->placeholderText().isEmpty()) continue;
        } else if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
            empty = box->toPlainText().isEmpty();
            if (empty && box->placeholderText().isEmpty()) continue;
        } else {
            continue;
        }
        colour = widget->palette().color(empty ? QPalette::PlaceholderText : QPalette::Text);
        shots::DrawnText drawn{"field #" + std::to_string(number) + " (\"" +
                                   (empty ? field->placeholder : std::string(field->secure ? "secret" : "its text")) + "\")",
                               pixelsInside(screen, field->contentBounds()), toRgba(colour), {}};
        // A field's text must lie inside the screen: a field cut off by its edge fails.
        if (!contains(whole, drawn.box)) {
            drawn.box = {};
            texts.push_back(std::move(drawn));
            continue;
        }
        if (!keyboard.empty()) drawn.box = without(drawn.box, keyboard);
        if (!drawn.box.empty()) texts.push_back(std::move(drawn));
    }

    if (parts.keyboard)
        for (const PanelKey& key : parts.keyboard->keys) {
            if (key.label.isEmpty() || key.action == PanelKey::Action::Shift || key.action == PanelKey::Action::Backspace)
                continue;
            const QRectF& b = key.box;
            texts.push_back({"key \"" + key.label.toStdString() + "\"",
                             pixelsInside(screen, {b.left(), b.top(), b.right(), b.bottom()}), toRgba(keyLabelInk()), {}});
        }
    return texts;
}

AlertTexts alertTextsToSee(const ScreenParts& parts, QSize pixels) {
    AlertTexts seen;
    if (parts.alerts.empty()) return seen;
    const auto* box = dynamic_cast<const AlertBox*>(parts.alerts.back());
    if (!box) return seen;
    const Letterbox screen = Letterbox::fit(pixels, parts.content);
    const shots::Box whole = pixelsInside(screen, {0, 0, parts.content.width, parts.content.height});
    // A child's window rectangle, in the screenshot's pixels.
    const auto pixelsOf = [&](const QWidget& child) {
        const QRect r = child.geometry().translated(box->geometry().topLeft());
        const engine::Point topLeft = parts.window.toContent(QPointF(r.topLeft()));
        const engine::Point bottomRight = parts.window.toContent(QPointF(r.topLeft() + QPoint(r.width(), r.height())));
        return pixelsInside(screen, {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    };
    const auto add = [&](const std::string& what, const QWidget& child, const QColor& ink) {
        const shots::Box b = pixelsOf(child);
        if (!contains(whole, b)) {
            seen.missing.push_back(what + " lies partly outside the screen");
            return;
        }
        seen.texts.push_back({what, b, toRgba(ink), {}});
    };
    const engine::AlertSpec& alert = box->alert();
    for (const auto& [said, label, part] : {std::tuple{alert.title, box->title(), "title"},
                                            std::tuple{alert.message, box->message(), "message"}}) {
        if (said.find_first_not_of(" \n\t") == std::string::npos) continue;
        const std::string what = std::string("the alert's ") + part + " \"" + said + "\"";
        if (!label || label->text().toStdString() != said) {
            seen.missing.push_back(what + " has no label of its own");
            continue;
        }
        add(what, *label, label->palette().color(QPalette::WindowText));
    }
    for (const QAbstractButton* button : box->buttons())
        add("the alert's button \"" + button->text().toStdString() + "\"", *button, alertButtonInk());
    return seen;
}

shots::Picture toPicture(const QImage& image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    shots::Picture picture(rgba.width(), rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(&picture.at(0, y), rgba.constScanLine(y), static_cast<size_t>(rgba.width()) * 4);
    return picture;
}

std::vector<std::string> undrawnTexts(const std::string& screen, const QImage& shot, const ScreenParts& parts,
                                      const NativeFields& fields) {
    std::vector<std::string> failures;
    const shots::Picture picture = toPicture(shot);
    // An open alert dims the screen and hides its middle: the newest alert's texts are what
    // the agent reads then.
    if (!parts.alerts.empty()) {
        const AlertTexts alert = alertTextsToSee(parts, shot.size());
        for (const std::string& missing : alert.missing) failures.push_back(screen + ": " + missing);
        for (const shots::DrawnText& text : alert.texts)
            if (auto why = shots::checkDrawn(picture, text)) failures.push_back(screen + ": " + *why);
        return failures;
    }
    for (const shots::DrawnText& text : textsToSee(parts, shot.size(), fields)) {
        if (text.box.empty()) {
            failures.push_back(screen + ": " + text.what + " lies partly outside the screen");
            continue;
        }
        if (auto why = shots::checkDrawn(picture, text)) failures.push_back(screen + ": " + *why);
    }
    return failures;
}

}  // namespace qtplatform

#include "drawn_texts.h"

#include "engine/query.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace qtplatform {

namespace {

shots::Rgba toRgba(const engine::Color& c, double alpha = 1) {
    const auto channel = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

shots::Rgba toRgba(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()),
            static_cast<std::uint8_t>(c.alpha())};
}

// The whole device pixels inside a box of content points.
shots::Box pixelsInside(const Letterbox& screen, const engine::Bounds& b) {
    const QRectF r = screen.toWindow(b);
    return {static_cast<int>(std::ceil(r.left())), static_cast<int>(std::ceil(r.top())),
            static_cast<int>(std::floor(r.right())), static_cast<int>(std::floor(r.bottom()))};
}

bool contains(const shots::Box& outer, const shots::Box& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right && outer.bottom >= inner.bottom;
}

// The box less a cover that cuts it across, whole (a band over its top, bottom, left or right
// side); a cover that leaves holes on two sides is left out of the account.
shots::Box without(const shots::Box& box, const shots::Box& cover) {
    const shots::Box overlap = box.intersected(cover);
    if (overlap.empty()) return box;
    shots::Box rest = box;
    if (overlap.left == box.left && overlap.right == box.right) {
        if (overlap.top == box.top) rest.top = overlap.bottom;
        else if (overlap.bottom == box.bottom) rest.bottom = overlap.top;
    } else if (overlap.top == box.top && overlap.bottom == box.bottom) {
        if (overlap.left == box.left) rest.left = overlap.right;
        else if (overlap.right == box.right) rest.right = overlap.left;
    }
    if (contains(cover, box)) return {};
    return rest;
}

// What the canvas paints, in the order it paints it, with its box in device pixels.
struct Painted {
    const engine::DisplayObject* object;
    shots::Box box;
    double alpha;
};

void collect(const engine::Group& group, engine::Size content, const Letterbox& screen, std::vector<Painted>& out) {
    for (const auto& child : group.children()) {
        if (!child->visible) continue;
        if (child->kind() == engine::Kind::Group) {
            collect(static_cast<const engine::Group&>(*child), content, screen, out);
            continue;
        }
        if (child->kind() == engine::Kind::TextField || !engine::isShown(*child, content)) continue;
        const auto visible = engine::visibleBounds(*child);
        if (!visible) continue;
        out.push_back({child.get(), pixelsInside(screen, *visible), child->effectiveAlpha()});
    }
}

bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

}  // namespace

std::vector<shots::DrawnText> textsToSee(const ScreenParts& parts, QSize pixels, const NativeFields& fields) {
    std::vector<shots::DrawnText> texts;
    if (!parts.stage) return texts;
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

    std::vector<Painted> painted;
    collect(*parts.stage, parts.content, screen, painted);
    for (size_t i = 0; i < painted.size(); ++i) {
        if (painted[i].object->kind() != engine::Kind::Text) continue;
        const auto& text = static_cast<const engine::Text&>(*painted[i].object);
        if (blank(text.text()) || text.color.a <= 0) continue;
        shots::DrawnText drawn{"text \"" + text.text() + "\"", painted[i].box.intersected(whole),
                               toRgba(text.color, painted[i].alpha), {}};
        for (size_t j = i + 1; j < painted.size() && !drawn.box.empty(); ++j) {
            const Painted& later = painted[j];
            const engine::Kind kind = later.object->kind();
            if (kind == engine::Kind::Image || kind == engine::Kind::MapView) {
                if (later.alpha >= 1) drawn.box = without(drawn.box, later.box);
            } else if (kind == engine::Kind::Rect) {
                const auto& rect = static_cast<const engine::Rect&>(*later.object);
                if (rect.fill.a <= 0 || later.box.intersected(drawn.box).empty()) continue;
                const bool opaque = rect.fill.a >= 1 && later.alpha >= 1;
                // Rounded corners cover less than the box: only what lies inside their inset.
                const int inset = static_cast<int>(std::ceil(rect.cornerRadius * screen.scale()));
                const shots::Box covered{later.box.left + inset, later.box.top, later.box.right - inset, later.box.bottom};
                if (opaque)
                    drawn.box = without(drawn.box, covered);
                else if (contains(later.box, drawn.box))
                    drawn.veils.push_back(toRgba(rect.fill, later.alpha));
            }
        }
        // Under a layer that dims it by half or more (the screen behind an overlay that waits
        // for an upload, say) a text is not for reading.
        double seen = 1;
        for (const shots::Rgba& veil : drawn.veils) seen *= 1 - veil.a / 255.0;
        if (seen <= 0.5) continue;
        for (const shots::Box& cover : above) drawn.box = without(drawn.box, cover);
        // A text cut down to a sliver (scrolled mostly out of its list, under a bar) may show
        // none of its ink: only one that shows half its height, and some width, is held to it.
        const shots::Box full = pixelsInside(screen, text.contentBounds());
        const int height = drawn.box.bottom - drawn.box.top, width = drawn.box.right - drawn.box.left;
        const int fullHeight = full.bottom - full.top, fullWidth = full.right - full.left;
        if (drawn.box.empty() || height * 2 < fullHeight || width * 2 < std::min(fullWidth, fullHeight)) continue;
        texts.push_back(std::move(drawn));
    }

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
        if (blank(said)) continue;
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

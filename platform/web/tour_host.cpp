#include "tour_host.h"

#include "bridge.h"
#include "painter.h"

#include "engine/query.h"
#include "platform/shots/text_list.h"
#include "platform/tour/drawn_texts.h"

#include <nlohmann/json.hpp>

namespace webplatform {

namespace {

// What the page is asked (OW.tourCall in pre.js).
enum Op { kAfter = 0, kPosition, kPick, kReadFile, kShot, kDone, kPressAlert, kBack, kSay };

// The activity indicator of index.html, in CSS pixels: a ring 44 px across in a dark band of
// 16 px, its centre this far above the page's middle.
constexpr double kActivityRadiusCss = 38;
constexpr double kActivityAboveMiddleCss = 47;

}  // namespace

WebTour::WebTour(tour::ParsedTour script, engine::Engine& engine, WebPlatform& platform, NativeFields& fields)
    : engine_(engine), platform_(platform), fields_(fields), runner_(std::move(script), *this, false) {}

void WebTour::ask(int op, double a, double b, const std::string& text, Answer answer) {
    const int id = answer ? waiting_.add(std::move(answer)) : 0;
    orvani_js_tour(id, op, a, b, text.c_str());
}

void WebTour::answer(int id, bool ok, std::string text) {
    if (auto waiting = waiting_.take(id)) waiting(ok, std::move(text));
}

void WebTour::after(double ms, std::function<void()> work) {
    ask(kAfter, ms, 0, "", [work = std::move(work)](bool, std::string) { work(); });
}

void WebTour::pressAlert(size_t button) { ask(kPressAlert, static_cast<double>(button), 0, "", nullptr); }

std::optional<std::string> WebTour::findKey(const std::string&) {
    return "the page draws no keyboard: the phone shows its own";
}

void WebTour::pressBack() { ask(kBack, 0, 0, "", nullptr); }

void WebTour::setPosition(std::optional<engine::GeoPoint> at, std::function<void(std::string)> done) {
    ask(kPosition, at ? at->latitude : 0, at ? at->longitude : 0, at ? "fix" : "none",
        [done = std::move(done)](bool ok, std::string why) { done(ok ? std::string() : "position: " + why); });
}

void WebTour::choosePhoto(std::optional<std::string> file, std::function<void(std::string)> done) {
    ask(kPick, 0, 0, file.value_or("cancel"),
        [done = std::move(done)](bool ok, std::string why) { done(ok ? std::string() : "pick: " + why); });
}

void WebTour::readFile(const std::string& file, std::function<void(std::optional<std::string>)> done) {
    ask(kReadFile, 0, 0, file, [done = std::move(done)](bool ok, std::string text) {
        done(ok ? std::optional<std::string>(std::move(text)) : std::nullopt);
    });
}

std::vector<shots::DrawnText> WebTour::textsToSee() const {
    // An open alert dims the screen and hides its middle: the check is for the screen itself.
    if (!platform_.openAlerts().empty()) return {};
    const double width = orvani_js_canvas_width(), height = orvani_js_canvas_height();
    const engine::Size content = engine_.content();
    const Letterbox box = Letterbox::fit(width, height, content);
    const tour::Placement placement{box.scale, box.scale, box.offsetX, box.offsetY};
    const shots::Box whole = placement.pixelsInside({0, 0, content.width, content.height});

    // Above the canvas: the inputs of the fields (white when the field has a background) and
    // the activity indicator's dark ring round the middle of the page.
    std::vector<shots::Box> above;
    std::vector<std::shared_ptr<engine::TextField>> inputs;
    for (const auto& field : engine::shownTextFields(engine_.stage(), content)) {
        if (!fields_.has(*field)) continue;
        inputs.push_back(field);
        if (field->hasBackground) above.push_back(placement.pixelsInside(field->contentBounds()));
    }
    if (platform_.activityShown()) {
        const double ring = kActivityRadiusCss * orvani_js_pixel_ratio();
        const double middle = height / 2 - kActivityAboveMiddleCss * orvani_js_pixel_ratio();
        above.push_back({static_cast<int>(width / 2 - ring), static_cast<int>(middle - ring),
                         static_cast<int>(width / 2 + ring) + 1, static_cast<int>(middle + ring) + 1});
    }
    std::vector<shots::DrawnText> texts = tour::treeTexts(engine_.stage(), content, placement, above);

    // Each input's text (dots when secure) in the field's colour, its placeholder at half that.
    int number = 0;
    for (const auto& field : inputs) {
        ++number;
        const bool empty = field->text().empty();
        if (empty && field->placeholder.empty()) continue;
        shots::DrawnText drawn{"field #" + std::to_string(number) + " (\"" +
                                   (empty ? field->placeholder : std::string(field->secure ? "secret" : "its text")) + "\")",
                               placement.pixelsInside(field->contentBounds()),
                               tour::toRgba(field->textColor, empty ? 0.5 : 1),
                               {}};
        // A field's text must lie inside the screen: a field cut off by its edge fails.
        if (!tour::contains(whole, drawn.box)) drawn.box = {};
        texts.push_back(std::move(drawn));
    }
    return texts;
}

void WebTour::shot(const std::string& name, const tour::TourLine&, std::function<void(std::string)> done) {
    const nlohmann::json asked{{"name", name}, {"texts", nlohmann::json::parse(shots::textsToJson(textsToSee()))}};
    ask(kShot, 0, 0, asked.dump(),
        [done = std::move(done), name](bool ok, std::string why) { done(ok ? std::string() : "shot " + name + ": " + why); });
}

void WebTour::finish(bool ok, const std::string& message) { ask(kDone, ok, 0, message, nullptr); }

void WebTour::say(const std::string& line) { ask(kSay, 0, 0, line, nullptr); }

}  // namespace webplatform

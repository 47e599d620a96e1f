#include "tour_host.h"

#include "bridge.h"

namespace webplatform {

namespace {

// What the page is asked (OW.tourCall in pre.js).
enum Op { kAfter = 0, kPosition, kPick, kReadFile, kShot, kDone, kPressAlert, kBack, kSay };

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

void WebTour::shot(const std::string& name, const tour::TourLine&, std::function<void(std::string)> done) {
    ask(kShot, 0, 0, name,
        [done = std::move(done), name](bool ok, std::string why) { done(ok ? std::string() : "shot " + name + ": " + why); });
}

void WebTour::finish(bool ok, const std::string& message) { ask(kDone, ok, 0, message, nullptr); }

void WebTour::say(const std::string& line) { ask(kSay, 0, 0, line, nullptr); }

}  // namespace webplatform

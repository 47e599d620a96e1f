#include "tour.h"

#include "drawn_texts.h"

#include "platform/tour/files.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace qtplatform {

Tour::Tour(tour::ParsedTour script, std::filesystem::path shots, EngineDriver& driver, QtPlatform& platform,
           PhoneWindow& window)
    : shots_(std::move(shots)),
      sheet_(shots_),
      driver_(driver),
      platform_(platform),
      window_(window),
      runner_(std::move(script), *this) {}

void Tour::after(double ms, std::function<void()> work) {
    QTimer::singleShot(static_cast<int>(ms), this, std::move(work));
}

std::optional<std::string> Tour::touchBlocked() const {
    if (auto blocked = window_.canvas().touchBlocked()) return blocked->toStdString();
    return std::nullopt;
}

std::vector<engine::AlertSpec> Tour::openAlerts() const {
    std::vector<engine::AlertSpec> alerts;
    for (const Alerts::Open& open : platform_.alerts().open()) alerts.push_back(*open.alert);
    return alerts;
}

void Tour::pressAlert(size_t button) {
    const auto open = platform_.alerts().open();
    if (open.empty()) return;
    const QString label = QString::fromStdString(open.back().alert->buttons.at(button));
    for (QAbstractButton* b : open.back().box->buttons())
        if (b->text() == label) {
            b->click();
            return;
        }
}

bool Tour::hasInput(const engine::TextField& field) const { return window_.canvas().fields().widgetFor(field); }

void Tour::focusField(const engine::TextField& field) { window_.canvas().fields().focusAsAgent(field); }

void Tour::typeInto(const engine::TextField& field, const std::string& text) {
    window_.canvas().fields().typeAsAgent(field, text);
}

std::optional<std::string> Tour::findKey(const std::string& label) {
    const auto layout = window_.canvas().keyboard().layout();
    if (!layout) return "no keyboard is shown";
    const PanelKey* found = layout->keyLabelled(QString::fromStdString(label));
    if (!found) return "the keyboard has no key \"" + label + "\"";
    key_ = *found;
    return std::nullopt;
}

void Tour::pressKey() {
    if (key_) window_.canvas().keyboard().press(*key_);
}

void Tour::setPosition(std::optional<engine::GeoPoint> at, std::function<void(std::string)> done) {
    PositionSource source;
    if (at) source = {PositionSource::Kind::Fixed, *at, {}};
    platform_.setPositionSource(source);
    driver_.deliver([done = std::move(done)] { done({}); });
}

void Tour::choosePhoto(std::optional<std::string> file, std::function<void(std::string)> done) {
    std::optional<std::filesystem::path> chosen;
    if (file) {
        const tour::TourPath path = tour::resolveTourPath(*file, folder_);
        if (!path.error.empty()) return done(path.error);
        chosen = path.path;
    }
    platform_.photoLibrary().choose(chosen);
    driver_.deliver([done = std::move(done)] { done({}); });
}

void Tour::readFile(const std::string& file, std::function<void(std::optional<std::string>)> done) {
    const tour::TourPath path = tour::resolveTourPath(file, folder_);
    std::ifstream in(path.path, std::ios::binary);
    if (!path.error.empty() || !in) return done(std::nullopt);
    std::ostringstream text;
    text << in.rdbuf();
    done(text.str());
}

void Tour::shot(const std::string& name, const tour::TourLine& line, std::function<void(std::string)> done) {
    std::error_code error;
    std::filesystem::create_directories(shots_, error);
    const std::filesystem::path file = shots_ / (name + ".png");
    const QImage shot = window_.canvas().screenshot();
    if (!shot.save(QString::fromStdString(file.string()), "PNG")) return done("cannot write " + file.string());
    // Every text the agent should see is drawn in it.
    const std::vector<std::string> undrawn =
        undrawnTexts("shot " + name, shot, window_.canvas().parts(), window_.canvas().fields());
    const std::string problem =
        sheet_.add({file.filename().string(), line.number, line.text, driver_.engine().scenes().currentName()});
    if (!problem.empty()) return done(problem);
    std::string why;
    for (const std::string& u : undrawn) why += (why.empty() ? "" : "; ") + u;
    done(why);
}

void Tour::finish(bool ok, const std::string& message) {
    sheet_.finish(ok ? message : "The tour failed at " + message);
    if (ok) {
        say("contact sheet " + sheet_.path().string());
        say("done");
    }
    QCoreApplication::exit(ok ? 0 : 1);
}

void Tour::say(const std::string& line) {
    std::fprintf(stderr, "tour: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace qtplatform

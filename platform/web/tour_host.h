// The tour in the page: the shared tour driver (platform/tour/runner.h) played inside the app,
// with the harness's help where only the harness can act. The page's script calls
// globalThis.orvaniTour: shot(name, texts) takes the screenshot of the real page (texts: what
// it must show in writing, platform/shots/text_list.h, for the harness to check), done(ok, message)
// ends the tour, pick(file) answers the photo input, position(lat, lon) sets the browser's
// position, readFile(file) reads a file the tour names (the stand-in's log). Taps, typing and
// the back key are played inside the app as on Qt.
#pragma once

#include "fields.h"
#include "web_platform.h"

#include "platform/shots/drawn_text.h"
#include "platform/tour/runner.h"

#include <memory>

namespace webplatform {

class WebTour final : private tour::Host {
public:
    WebTour(tour::ParsedTour script, engine::Engine& engine, WebPlatform& platform, NativeFields& fields);

    void start() { runner_.start(); }
    // The page's answer to call `id`.
    void answer(int id, bool ok, std::string text);

private:
    using Answer = std::function<void(bool ok, std::string text)>;
    void ask(int op, double a, double b, const std::string& text, Answer answer);
    // What the shot taken now must show in writing, with boxes in the canvas's device pixels
    // (the page's screenshot is of the same size), for the harness to check on the picture.
    std::vector<shots::DrawnText> textsToSee() const;

    engine::Engine& engine() override { return engine_; }
    void after(double ms, std::function<void()> work) override;
    void deliver(std::function<void()> event) override { platform_.deliver(event); }
    std::vector<engine::AlertSpec> openAlerts() const override { return platform_.openAlerts(); }
    void pressAlert(size_t button) override;
    bool hasInput(const engine::TextField& field) const override { return fields_.has(field); }
    void focusField(const engine::TextField& field) override { fields_.focusAsAgent(field); }
    void typeInto(const engine::TextField& field, const std::string& text) override {
        fields_.typeAsAgent(field, text);
    }
    std::optional<std::string> findKey(const std::string& label) override;
    void pressKey() override {}
    void pressBack() override;
    bool hasNotificationHandler() const override { return platform_.hasNotificationHandler(); }
    void notify(const std::string& message, const std::optional<engine::Json>& data) override {
        platform_.notification(message, data);
    }
    void setPosition(std::optional<engine::GeoPoint> at, std::function<void(std::string)> done) override;
    void choosePhoto(std::optional<std::string> file, std::function<void(std::string)> done) override;
    void readFile(const std::string& file, std::function<void(std::optional<std::string>)> done) override;
    void holdUploadsWith(tour::UploadHold hold) override {
        platform_.watchUploads([hold](auto& progress, auto& done) mutable { hold.wrap(progress, done); });
    }
    void shot(const std::string& name, const tour::TourLine& line, std::function<void(std::string)> done) override;
    void finish(bool ok, const std::string& message) override;
    void say(const std::string& line) override;

    engine::Engine& engine_;
    WebPlatform& platform_;
    NativeFields& fields_;
    Pending<Answer> waiting_;
    tour::Runner runner_;
};

}  // namespace webplatform

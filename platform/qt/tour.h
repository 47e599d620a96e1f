// The tour on Qt: the shared tour driver (platform/tour/runner.h, which lists the commands)
// played in the phone-shaped window. Screenshots are the window's canvas at the device's pixel
// size, written to SHOTS/NAME.png and onto the contact sheet SHOTS/index.html; the phone's
// position and photo library are the platform's stand-ins for them; files named in the tour
// start in the tour's folder. Each step is printed to standard error as it starts; the first
// step that fails prints why and ends the app with status 1; the end of the script, with 0.
#pragma once

#include "phone_window.h"
#include "qt_platform.h"

#include "platform/tour/contact_sheet.h"
#include "platform/tour/runner.h"

#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qtplatform {

class Tour : public QObject, private tour::Host {
public:
    Tour(tour::ParsedTour script, std::filesystem::path shots, EngineDriver& driver, QtPlatform& platform,
         PhoneWindow& window);

    // The folder that relative file names in the tour start from.
    void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }

    void start() { runner_.start(); }

private:
    engine::Engine& engine() override { return driver_.engine(); }
    void after(double ms, std::function<void()> work) override;
    void deliver(std::function<void()> event) override { driver_.deliver(std::move(event)); }
    bool busy() const override { return driver_.busy(); }
    std::optional<std::string> touchBlocked() const override;
    std::vector<engine::AlertSpec> openAlerts() const override;
    void pressAlert(size_t button) override;
    bool hasInput(const engine::TextField& field) const override;
    void focusField(const engine::TextField& field) override;
    void typeInto(const engine::TextField& field, const std::string& text) override;
    std::optional<std::string> findKey(const std::string& label) override;
    void pressKey() override;
    void pressBack() override { window_.pressBack(); }
    bool hasNotificationHandler() const override { return platform_.hasNotificationHandler(); }
    void notify(const std::string& message, const std::optional<engine::Json>& data) override {
        platform_.deliverNotification(message, data);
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

    std::filesystem::path shots_;
    tour::ContactSheet sheet_;
    std::filesystem::path folder_ = ".";
    EngineDriver& driver_;
    QtPlatform& platform_;
    PhoneWindow& window_;
    std::optional<PanelKey> key_;
    tour::Runner runner_;
};

}  // namespace qtplatform

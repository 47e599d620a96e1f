// The Qt platform with the service taken out: every request is held until the benchmark hands
// it the reply's bytes, so that the time from those bytes to the first frame with rows is the
// app's own. Everything else (texts measured as the canvas paints them, folders, downloads) is
// the real platform's.
#pragma once

#include "platform/qt/qt_platform.h"

#include <functional>
#include <optional>
#include <string>

namespace bench {

class BenchPlatform final : public engine::Platform {
public:
    explicit BenchPlatform(qtplatform::QtPlatform& real) : real_(real) {}

    // The operation's request waiting for its reply, by the last part of its address.
    bool waiting(const std::string& operation) const;
    // Hands the waiting request its reply, inside the engine's dispatch as a completion comes.
    void answer(const std::string& body);

    engine::Size measure(const std::string& text, const engine::TextStyle& style) const override {
        return real_.measure(text, style);
    }
    engine::DeviceInfo device() const override { return real_.device(); }
    void log(std::string_view line) override { real_.log(line); }
    std::filesystem::path folderPath(engine::Folder folder) const override { return real_.folderPath(folder); }
    void showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) override {
        real_.showAlert(std::move(alert), std::move(chosen));
    }
    void setActivityIndicator(bool shown) override { real_.setActivityIndicator(shown); }
    void setStatusBarTranslucent() override { real_.setStatusBarTranslucent(); }
    void openUrl(const std::string& url) override { real_.openUrl(url); }
    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                 std::function<void(const engine::HttpResponse&)> done) override;
    void download(const std::string& url, const std::string& fileName,
                  std::function<void(const engine::DownloadEvent&)> listener) override {
        real_.download(url, fileName, std::move(listener));
    }
    void readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) override {
        real_.readSecret(key, std::move(done));
    }
    void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) override {
        real_.writeSecret(key, value, std::move(done));
    }
    void deleteSecret(const std::string& key, std::function<void(bool)> done) override {
        real_.deleteSecret(key, std::move(done));
    }
    void initPush(engine::PushConfig config, engine::NotificationHandler onNotification,
                  engine::PushIdHandler onId) override {
        real_.initPush(std::move(config), std::move(onNotification), std::move(onId));
    }
    void startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) override {
        real_.startPositionUpdates(std::move(listener));
    }
    void stopPositionUpdates() override { real_.stopPositionUpdates(); }
    void pickPhoto(engine::Folder folder, const std::string& fileName, std::function<void(bool)> done) override {
        real_.pickPhoto(folder, fileName, std::move(done));
    }
    void exitApp() override { real_.exitApp(); }

private:
    qtplatform::QtPlatform& real_;
    std::string url_;
    std::function<void(const engine::HttpResponse&)> done_;
};

}  // namespace bench

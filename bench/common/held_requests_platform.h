// The Qt platform as a benchmark's app sees it: everything is the real platform's (texts
// measured as the canvas paints them, folders, downloads), except that a request goes nowhere
// and waits until the benchmark hands it the reply, so that the time from the reply's bytes to
// the first frame with rows is the app's own.
#pragma once

#include "platform/qt/qt_platform.h"

#include <functional>
#include <string>
#include <thread>

namespace bench {

class HeldRequestsPlatform : public engine::Platform {
public:
    explicit HeldRequestsPlatform(qtplatform::QtPlatform& qt) : qt_(qt) {}

    // The last request's address, and whether one waits for its reply.
    const std::string& requestedUrl() const { return url_; }
    bool waiting() const { return static_cast<bool>(done_); }
    // Reads the reply's body with the waiting request's reader, on a thread of its own, as the
    // network's transfer thread does before it hands the reply over (and frees the body there).
    void readOffTheEventThread(engine::HttpResponse& response) const;
    // Tells the waiting request how long its body is so far, as the network's transfer thread
    // does each time a piece of it has come in (on the thread that collects it).
    void bodyGrew(std::size_t bytesSoFar) const {
        if (growing_) growing_(bytesSoFar);
    }
    // Answers the waiting request, as the network's completion would.
    void answer(const engine::HttpResponse& response);

    engine::Size measure(const std::string& text, const engine::TextStyle& style) const override {
        return qt_.measure(text, style);
    }
    engine::DeviceInfo device() const override { return qt_.device(); }
    void log(std::string_view line) override { qt_.log(line); }
    std::filesystem::path folderPath(engine::Folder folder) const override { return qt_.folderPath(folder); }
    void showAlert(engine::AlertSpec alert, std::function<void(int)> chosen) override {
        qt_.showAlert(std::move(alert), std::move(chosen));
    }
    void setActivityIndicator(bool shown) override { qt_.setActivityIndicator(shown); }
    void setStatusBarTranslucent() override { qt_.setStatusBarTranslucent(); }
    void openUrl(const std::string& url) override { qt_.openUrl(url); }
    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)>,
                 std::function<void(const engine::HttpResponse&)> done) override {
        url_ = request.url;
        reader_ = std::move(request.readBody);
        growing_ = std::move(request.bodyGrowing);
        done_ = std::move(done);
        // Held here, the request is as good as sent.
        if (request.sent) request.sent();
    }
    void download(const std::string& url, const std::string& fileName,
                  std::function<void(const engine::DownloadEvent&)> listener) override {
        qt_.download(url, fileName, std::move(listener));
    }
    void readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) override {
        qt_.readSecret(key, std::move(done));
    }
    void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) override {
        qt_.writeSecret(key, value, std::move(done));
    }
    void deleteSecret(const std::string& key, std::function<void(bool)> done) override {
        qt_.deleteSecret(key, std::move(done));
    }
    void initPush(engine::PushConfig config, engine::NotificationHandler onNotification,
                  engine::PushIdHandler onId) override {
        qt_.initPush(std::move(config), std::move(onNotification), std::move(onId));
    }
    void startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) override {
        qt_.startPositionUpdates(std::move(listener));
    }
    void stopPositionUpdates() override { qt_.stopPositionUpdates(); }
    void pickPhoto(engine::Folder folder, const std::string& fileName,
                   std::function<void(engine::PhotoPick)> done) override {
        qt_.pickPhoto(folder, fileName, std::move(done));
    }
    void exitApp() override { qt_.exitApp(); }

private:
    qtplatform::QtPlatform& qt_;
    std::string url_;
    engine::BodyReader reader_;
    engine::BodyGrowth growing_;
    std::function<void(const engine::HttpResponse&)> done_;
};

inline void HeldRequestsPlatform::readOffTheEventThread(engine::HttpResponse& response) const {
    std::thread([&] { engine::readBody(response, reader_); }).join();
}

inline void HeldRequestsPlatform::answer(const engine::HttpResponse& response) {
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(response);
}

}  // namespace bench

// The platform of the browser: the engine's calls go to the page's script (bridge.h), and the
// page's events come back through the web_* functions of main.cpp, each run on the engine as
// one event, then a frame. The page has one thread: every completion arrives in a later task
// of the browser's event loop, never inside the call that started it.
//
// Folders: the package (the app's pictures) is preloaded at /package, the documents folder is
// /documents, kept in the browser's IndexedDB and written back after every event that may have
// changed it; the caches folder /caches lives in memory and so is empty at every launch.
#pragma once

#include "engine/engine.h"
#include "engine/platform.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace webplatform {

// Callbacks waiting for the page, by number.
template <class F>
class Pending {
public:
    int add(F f) {
        const int id = next_++;
        waiting_.emplace(id, std::move(f));
        return id;
    }
    // The callback, taken out; empty when there is none by that number.
    F take(int id) {
        auto it = waiting_.find(id);
        if (it == waiting_.end()) return {};
        F f = std::move(it->second);
        waiting_.erase(it);
        return f;
    }
    F* find(int id) {
        auto it = waiting_.find(id);
        return it == waiting_.end() ? nullptr : &it->second;
    }

private:
    int next_ = 1;
    std::map<int, F> waiting_;
};

struct RequestWaiting {
    std::function<void(const engine::HttpProgress&)> progress;
    std::function<void(const engine::HttpResponse&)> done;
    engine::BodyReader readBody;
};

class WebPlatform final : public engine::Platform {
public:
    WebPlatform();

    engine::DeviceInfo device() const override { return device_; }
    void log(std::string_view line) override;
    engine::Size measure(const std::string& text, const engine::TextStyle& style) const override;
    std::filesystem::path folderPath(engine::Folder folder) const override;

    void showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) override;
    void setActivityIndicator(bool shown) override;
    void setStatusBarTranslucent() override {}
    void openUrl(const std::string& url) override;

    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                 std::function<void(const engine::HttpResponse&)> done) override;
    void download(const std::string& url, const std::string& fileName,
                  std::function<void(const engine::DownloadEvent&)> listener) override;

    void readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) override;
    void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) override;
    void deleteSecret(const std::string& key, std::function<void(bool)> done) override;

    void initPush(engine::PushConfig config, engine::NotificationHandler onNotification,
                  engine::PushIdHandler onId) override;
    void startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) override;
    void stopPositionUpdates() override;
    void pickPhoto(engine::Folder folder, const std::string& fileName, std::function<void(engine::PhotoPick)> done) override;
    void exitApp() override;

    // Events from the page.
    void alertChosen(int id, int index);
    void requestProgress(int id, double sent, double total);
    void requestDone(int id, int completed, int status, std::string body, std::string error);
    void downloadEvent(int id, int phase, int isError);
    void secretDone(int id, int ok, int has, std::string value);
    void position(int hasFix, double latitude, double longitude);
    void photoDone(int id, int chosen);
    void notification(const std::string& message, const std::optional<engine::Json>& data);
    bool hasNotificationHandler() const { return static_cast<bool>(onNotification_); }
    bool activityShown() const { return activityShown_; }
    // The phone's own keyboard: its height as last measured for each type of field, as a share
    // of the page's; until measured, a phone's usual.
    double keyboardShare(engine::Keyboard keyboard) const override;
    void keyboardShown(engine::Keyboard keyboard, double share);
    // The alerts open now, the one the page shows (the topmost) last.
    std::vector<engine::AlertSpec> openAlerts() const;
    // The app ends: it hears so, and nothing enters the engine any more.
    void exitNow();

    // Runs an event on the engine, then asks for a frame.
    void deliver(const std::function<void()>& event);
    bool exited() const { return exited_; }
    // Each upload's callbacks pass through `watch` as it starts: a tour holds what it reports.
    using UploadWatch = std::function<void(std::function<void(const engine::HttpProgress&)>& progress,
                                           std::function<void(const engine::HttpResponse&)>& done)>;
    void watchUploads(UploadWatch watch) { uploadWatch_ = std::move(watch); }

private:
    engine::DeviceInfo device_;
    Pending<std::function<void(int)>> alerts_;
    std::vector<std::pair<int, engine::AlertSpec>> openAlerts_;
    Pending<RequestWaiting> requests_;
    UploadWatch uploadWatch_;
    Pending<std::function<void(const engine::DownloadEvent&)>> downloads_;
    std::map<int, std::string> downloadNames_;
    Pending<std::function<void(int ok, int has, std::string value)>> secrets_;
    Pending<std::function<void(engine::PhotoPick)>> photos_;
    std::function<void(const engine::PositionReport&)> positionListener_;
    engine::NotificationHandler onNotification_;
    bool activityShown_ = false;
    std::map<engine::Keyboard, double> keyboardShares_;
    bool exited_ = false;
};

}  // namespace webplatform

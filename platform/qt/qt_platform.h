// The real platform on Qt 6: device facts of the emulated phone, the app's folders, texts
// measured as the canvas paints them, alerts, the activity indicator and the status bar (drawn
// by the window), links, HTTPS, downloads, the keychain, position reports, the photo library and
// the map tiles. A desktop has no push service: the handlers are kept for the tour's `push`
// command.
#pragma once

#include "alerts.h"
#include "app_folders.h"
#include "engine_driver.h"
#include "map_tiles.h"
#include "module.h"
#include "overlays.h"
#include "photo_library.h"
#include "positioning.h"
#include "services.h"
#include "transfers.h"

#include "engine/platform.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qtplatform {

class QtPlatform final : public engine::Platform {
public:
    QtPlatform(int pixelWidth, int pixelHeight, AppFolders folders);
    ~QtPlatform() override;

    // The driver that every completion and alert choice goes through; set before launch.
    void setDriver(EngineDriver& driver);
    // Starts loading the HTTP side and the system's services, each on a thread of its own (after
    // the first frame): the first request, or the first read of the keychain, then finds it ready.
    void loadModulesSoon() {
        networkModule_.loadInBackground();
        servicesModule_.loadInBackground();
    }
    // Has the HTTP side loaded now, waiting for a load under way: for benchmarks that measure a
    // screen as the app shows it, long after the launch has loaded it.
    void loadNetworkNow() { transfers(); }
    // The window that alerts and the photo library appear over and that draws the overlays.
    void setWindow(QWidget* window, std::function<void()> overlaysChanged);
    // What closes the phone's keyboard when an alert or the photo library opens over the
    // screen: they take the keyboard away, as on a phone.
    void setKeyboardTaker(std::function<void()> take) { takeKeyboard_ = std::move(take); }
    // Where position reports come from (none until set).
    void setPositionSource(PositionSource source);
    // Each upload's callbacks pass through `watch` as it starts: a tour holds what it reports.
    using UploadWatch = std::function<void(std::function<void(const engine::HttpProgress&)>& progress,
                                           std::function<void(const engine::HttpResponse&)>& done)>;
    void watchUploads(UploadWatch watch) { uploadWatch_ = std::move(watch); }

    engine::DeviceInfo device() const override { return device_; }
    const AppFolders& folders() const { return folders_; }
    void log(std::string_view line) override;
    std::filesystem::path folderPath(engine::Folder folder) const override;
    engine::Size measure(const std::string& text, const engine::TextStyle& style) const override;

    void showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) override;
    void setActivityIndicator(bool shown) override;
    void setStatusBarTranslucent() override;
    void openUrl(const std::string& url) override;

    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                 std::function<void(const engine::HttpResponse&)> done) override;
    void download(const std::string& url, const std::string& fileName,
                  std::function<void(const engine::DownloadEvent&)> listener) override;

    // Without the services module, every keychain call fails.
    void readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) override;
    void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) override;
    void deleteSecret(const std::string& key, std::function<void(bool)> done) override;

    void initPush(engine::PushConfig config, engine::NotificationHandler onNotification,
                  engine::PushIdHandler onId) override;
    void exitApp() override;
    void startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) override;
    void stopPositionUpdates() override;
    void pickPhoto(engine::Folder folder, const std::string& fileName, std::function<void(engine::PhotoPick)> done) override;

    // Tells the app once that it is ending (exitApp, the window closed, the tour's end).
    void sendApplicationExit();
    // After the event loop: the app is told it ends, and open requests are dropped while the
    // driver they would report to still exists.
    void shutDown();

    const OverlayState& overlays() const { return overlays_; }
    Alerts& alerts() { return *alerts_; }
    PhotoLibrary& photoLibrary() { return photos_; }
    MapTiles& mapTiles() { return tiles_; }
    // What the push service would do when a notification arrives (the tour's `push`).
    bool hasNotificationHandler() const { return static_cast<bool>(onNotification_); }
    void deliverNotification(const std::string& message, const std::optional<engine::Json>& data);

private:
    EngineDriver& driver() const;
    // The HTTP side, loaded at the first call; nothing after shutDown or when the module cannot
    // be loaded.
    Transfers* transfers();
    // The system's services, loaded at the first call; nothing, with `error` saying why, when the
    // module cannot be loaded (the first failure goes to the log). Any thread.
    const Services* services(std::string& error);
    // Made from the services at the first use on the event thread; nothing without them.
    SecretStore* keychain();
    PositionReports* positioning();

    engine::DeviceInfo device_;
    AppFolders folders_;
    Module networkModule_;
    std::unique_ptr<Transfers> network_;
    bool networkTried_ = false;
    Module servicesModule_;
    std::once_flag servicesFailureLogged_;
    std::unique_ptr<SecretStore> keychain_;
    bool keychainTried_ = false;
    PositionSource positionSource_;
    std::unique_ptr<PositionReports> positioning_;
    bool positioningTried_ = false;
    PhotoLibrary photos_;
    MapTiles tiles_;
    std::unique_ptr<Alerts> alerts_;
    std::function<void()> takeKeyboard_;
    UploadWatch uploadWatch_;
    EngineDriver* driver_ = nullptr;
    OverlayState overlays_;
    std::function<void()> overlaysChanged_;
    engine::NotificationHandler onNotification_;
    engine::PushIdHandler onPushId_;
    bool exitSent_ = false;
};

}  // namespace qtplatform

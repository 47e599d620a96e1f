#include "qt_platform.h"

#include "text_layout.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

namespace qtplatform {

QtPlatform::QtPlatform(int pixelWidth, int pixelHeight, AppFolders folders)
    : folders_(std::move(folders)),
      networkModule_(ORVANI_NETWORK_MODULE, kMakeTransfers),
      servicesModule_(ORVANI_SERVICES_MODULE, kGetServices),
      photos_([this](std::function<void()> event) { driver().deliver(std::move(event)); },
              [this](std::string_view line) { log(line); },
              [this](const std::filesystem::path& source, const std::filesystem::path& target) {
                  std::string error;
                  const Services* services = this->services(error);
                  if (!services) return PhotoImport{false, "no photo import: " + error};
                  return services->importPhoto(source, target);
              }),
      tiles_(ORVANI_TILE_URL, folders_.caches / "tiles",
             [this](const std::string& url, const std::filesystem::path& target,
                    std::function<void(const engine::DownloadEvent&)> listener) {
                 if (Transfers* network = transfers()) network->download(url, target, std::move(listener));
             }) {
    device_.identifier = deviceIdentifier(folders_.documents.parent_path() / "device-id");
    device_.platformName = "android";
    device_.systemName = "Android";
    device_.pixelWidth = pixelWidth;
    device_.pixelHeight = pixelHeight;
    device_.statusBarHeight = 20;
    // The desktop window is an emulator: it has no push service.
    device_.simulator = true;
}

QtPlatform::~QtPlatform() = default;

void QtPlatform::setDriver(EngineDriver& driver) {
    driver_ = &driver;
    alerts_ = std::make_unique<Alerts>(driver);
}

void QtPlatform::setWindow(QWidget* window, std::function<void()> overlaysChanged) {
    alerts().setWindow(window);
    photos_.setWindow(window);
    overlaysChanged_ = std::move(overlaysChanged);
}

EngineDriver& QtPlatform::driver() const {
    Q_ASSERT(driver_);
    return *driver_;
}

void QtPlatform::log(std::string_view line) {
    // A string_view need not end in a null byte, so it is written by its length.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::filesystem::path QtPlatform::folderPath(engine::Folder folder) const {
    switch (folder) {
        case engine::Folder::Package: return folders_.package;
        case engine::Folder::Documents: return folders_.documents;
        case engine::Folder::Caches: return folders_.caches;
    }
    return folders_.documents;
}

engine::Size QtPlatform::measure(const std::string& text, const engine::TextStyle& style) const {
    return measureText(text, style);
}

void QtPlatform::showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) {
    if (takeKeyboard_) takeKeyboard_();
    alerts().show(std::move(alert), std::move(chosen));
}

void QtPlatform::setActivityIndicator(bool shown) {
    // The state is kept even when no window has given its callback yet; a later paint can read it
    // from overlays().
    overlays_.activityIndicator = shown;
    if (overlaysChanged_) overlaysChanged_();
}

void QtPlatform::setStatusBarTranslucent() {
    overlays_.statusBarTranslucent = true;
    if (overlaysChanged_) overlaysChanged_();
}

void QtPlatform::openUrl(const std::string& url) {
    log("open url " + url);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

Transfers* QtPlatform::transfers() {
    if (networkTried_) return network_.get();
    networkTried_ = true;
    std::string error;
    if (auto make = reinterpret_cast<MakeTransfers>(networkModule_.entry(error)))
        network_.reset(make({[this](std::function<void()> event) { driver().deliver(std::move(event)); },
                             [this](std::string_view line) { log(line); }, QStringLiteral(ORVANI_DEV_CA_FILE)}));
    if (!network_) log("no network: " + error);
    return network_.get();
}

const Services* QtPlatform::services(std::string& error) {
    auto get = reinterpret_cast<GetServices>(servicesModule_.entry(error));
    if (!get) {
        std::call_once(servicesFailureLogged_, [this, &error] {
            log("no keychain, positioning or photo import: " + error);
        });
        return nullptr;
    }
    return get();
}

SecretStore* QtPlatform::keychain() {
    if (keychainTried_) return keychain_.get();
    keychainTried_ = true;
    std::string error;
    if (const Services* services = this->services(error))
        keychain_ = services->makeKeychain(QStringLiteral("orvani-agent"),
                                           [this](std::function<void()> event) { driver().deliver(std::move(event)); });
    return keychain_.get();
}

void QtPlatform::readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) {
    if (SecretStore* store = keychain()) return store->read(key, std::move(done));
    driver().deliver([done = std::move(done)] { done({false, std::nullopt}); });
}

void QtPlatform::writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) {
    if (SecretStore* store = keychain()) return store->write(key, value, std::move(done));
    driver().deliver([done = std::move(done)] { done(false); });
}

void QtPlatform::deleteSecret(const std::string& key, std::function<void(bool)> done) {
    if (SecretStore* store = keychain()) return store->remove(key, std::move(done));
    driver().deliver([done = std::move(done)] { done(false); });
}

PositionReports* QtPlatform::positioning() {
    if (positioningTried_) return positioning_.get();
    positioningTried_ = true;
    std::string error;
    if (const Services* services = this->services(error)) {
        positioning_ = services->makePositioning([this](std::function<void()> event) { driver().deliver(std::move(event)); },
                                                 [this](std::string_view line) { log(line); });
        positioning_->setSource(positionSource_);
    }
    return positioning_.get();
}

void QtPlatform::setPositionSource(PositionSource source) {
    positionSource_ = source;
    if (positioning_) positioning_->setSource(std::move(source));
}

void QtPlatform::request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                         std::function<void(const engine::HttpResponse&)> done) {
    if (request.upload && uploadWatch_) uploadWatch_(progress, done);
    if (Transfers* network = transfers()) return network->request(std::move(request), std::move(progress), std::move(done));
    if (exitSent_) return;
    driver().deliver([done = std::move(done)] { done({.completed = false, .error = "no network"}); });
}

void QtPlatform::download(const std::string& url, const std::string& fileName,
                          std::function<void(const engine::DownloadEvent&)> listener) {
    if (Transfers* network = transfers()) return network->download(url, folders_.caches / fileName, std::move(listener));
    if (exitSent_) return;
    // The listener gets one closing event with the bare file name, so it is not left waiting for a
    // transfer that did not begin.
    driver().deliver([listener = std::move(listener), fileName] {
        listener({engine::DownloadEvent::Phase::Ended, true, fileName});
    });
}

void QtPlatform::initPush(engine::PushConfig, engine::NotificationHandler onNotification,
                          engine::PushIdHandler onId) {
    onNotification_ = std::move(onNotification);
    onPushId_ = std::move(onId);
}

void QtPlatform::deliverNotification(const std::string& message, const std::optional<engine::Json>& data) {
    if (!onNotification_) return;
    // The handler is copied, so a later initPush does not change who gets a notification already
    // on its way.
    driver().deliver([handler = onNotification_, message, data] { handler(message, data); });
}

void QtPlatform::exitApp() {
    // The app hears of its end before the event loop is told to quit. A shutDown after that finds
    // the exit already sent.
    driver().deliver([this] {
        sendApplicationExit();
        QCoreApplication::exit(0);
    });
}

void QtPlatform::startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) {
    if (PositionReports* reports = positioning()) reports->start(std::move(listener));
}

void QtPlatform::stopPositionUpdates() {
    if (positioning_) positioning_->stop();
}

void QtPlatform::pickPhoto(engine::Folder folder, const std::string& fileName,
                           std::function<void(engine::PhotoPick)> done) {
    if (takeKeyboard_) takeKeyboard_();
    photos_.pick(pathFor(fileName, folder), std::move(done));
}

void QtPlatform::shutDown() {
    sendApplicationExit();
    if (positioning_) positioning_->stop();
    networkTried_ = true;
    network_.reset();
}

void QtPlatform::sendApplicationExit() {
    if (exitSent_) return;
    // Set before the event, so that an exit asked for while the app handles it does not send a
    // second one.
    exitSent_ = true;
    engine().systemEvent(engine::SystemEvent::ApplicationExit);
}

}  // namespace qtplatform

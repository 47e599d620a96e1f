#include "qt_platform.h"

#include "text_layout.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cstdio>

namespace qtplatform {

QtPlatform::QtPlatform(int pixelWidth, int pixelHeight, AppFolders folders)
    : folders_(std::move(folders)),
      keychain_(QStringLiteral("orvani-agent"), [this](std::function<void()> event) { driver().deliver(std::move(event)); }),
      networkModule_(ORVANI_NETWORK_MODULE),
      positioning_([this](std::function<void()> event) { driver().deliver(std::move(event)); },
                   [this](std::string_view line) { log(line); }),
      photos_([this](std::function<void()> event) { driver().deliver(std::move(event)); },
              [this](std::string_view line) { log(line); }),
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
    network_ = networkModule_.make({[this](std::function<void()> event) { driver().deliver(std::move(event)); },
                                    [this](std::string_view line) { log(line); }, QStringLiteral(ORVANI_DEV_CA_FILE)},
                                   error);
    if (!network_) log("no network: " + error);
    return network_.get();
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
    driver().deliver([handler = onNotification_, message, data] { handler(message, data); });
}

void QtPlatform::exitApp() {
    driver().deliver([this] {
        sendApplicationExit();
        QCoreApplication::exit(0);
    });
}

void QtPlatform::startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) {
    positioning_.start(std::move(listener));
}

void QtPlatform::stopPositionUpdates() { positioning_.stop(); }

void QtPlatform::pickPhoto(engine::Folder folder, const std::string& fileName,
                           std::function<void(engine::PhotoPick)> done) {
    if (takeKeyboard_) takeKeyboard_();
    photos_.pick(pathFor(fileName, folder), std::move(done));
}

void QtPlatform::shutDown() {
    sendApplicationExit();
    positioning_.stop();
    networkTried_ = true;
    network_.reset();
}

void QtPlatform::sendApplicationExit() {
    if (exitSent_) return;
    exitSent_ = true;
    engine().systemEvent(engine::SystemEvent::ApplicationExit);
}

}  // namespace qtplatform

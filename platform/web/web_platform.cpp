#include "web_platform.h"

#include "bridge.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

namespace webplatform {

namespace {

const std::filesystem::path kPackage = "/package";
const std::filesystem::path kPersisted = "/persist";
const std::filesystem::path kDocuments = "/persist/Documents";
const std::filesystem::path kCaches = "/caches";

std::string newIdentifier() {
    std::random_device random;
    std::ostringstream id;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20) id << '-';
        id << hex[random() % 16];
    }
    return id.str();
}

// The phone's identifier, made at the first launch and kept with the documents.
std::string deviceIdentifier() {
    const auto file = kPersisted / "device-id";
    {
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    const std::string id = newIdentifier();
    std::ofstream(file) << id << '\n';
    orvani_js_persist();
    return id;
}

// The page's device pixels, portrait.
engine::DeviceInfo deviceInfo() {
    engine::DeviceInfo info;
    info.identifier = deviceIdentifier();
    info.platformName = "android";
    info.systemName = "Android";
    info.pixelWidth = static_cast<int>(orvani_js_canvas_width());
    info.pixelHeight = static_cast<int>(orvani_js_canvas_height());
    info.statusBarHeight = 20;
    // No push service is reachable from the page (see initPush).
    info.simulator = true;
    return info;
}

const char* orEmpty(const std::string& s) { return s.c_str(); }

}  // namespace

WebPlatform::WebPlatform() {
    std::filesystem::create_directories(kDocuments);
    std::filesystem::create_directories(kCaches);
    device_ = deviceInfo();
}

void WebPlatform::log(std::string_view line) { orvani_js_log(std::string(line).c_str()); }

engine::Size WebPlatform::measure(const std::string& text, const engine::TextStyle& style) const {
    double out[2] = {0, 0};
    orvani_js_measure(text.c_str(), style.font.family.c_str(), style.font.bold, style.size, style.wrapWidth,
                      style.maxLines, out);
    return {out[0], out[1]};
}

std::filesystem::path WebPlatform::folderPath(engine::Folder folder) const {
    switch (folder) {
        case engine::Folder::Package: return kPackage;
        case engine::Folder::Documents: return kDocuments;
        case engine::Folder::Caches: return kCaches;
    }
    return kDocuments;
}

void WebPlatform::deliver(const std::function<void()>& event) {
    if (exited_) return;
    engine().dispatch(event);
    // Whatever the event wrote to the documents folder goes to the browser's storage.
    orvani_js_persist();
    orvani_js_want_frame();
}

std::vector<engine::AlertSpec> WebPlatform::openAlerts() const {
    std::vector<engine::AlertSpec> open;
    for (const auto& [id, alert] : openAlerts_) open.push_back(alert);
    return open;
}

// As on the phone, an alert with the title and message of one still open is not shown again:
// the open one comes to the top, and the second one's choice never comes. The page shows the
// topmost open alert, the last of openAlerts_.
void WebPlatform::showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) {
    const auto same = std::find_if(openAlerts_.begin(), openAlerts_.end(), [&](const auto& open) {
        return open.second.title == alert.title && open.second.message == alert.message;
    });
    int id = 0;
    if (same != openAlerts_.end()) {
        id = same->first;
        alert = same->second;
        std::rotate(same, same + 1, openAlerts_.end());
    } else {
        id = alerts_.add(std::move(chosen));
        openAlerts_.emplace_back(id, alert);
    }
    const std::string buttons = nlohmann::json(alert.buttons).dump();
    const int count = static_cast<int>(alert.buttons.size());
    const int cancel = alert.cancelButton ? static_cast<int>(*alert.cancelButton) : count - 1;
    const int preferred = alert.defaultButton ? static_cast<int>(*alert.defaultButton) : 0;
    orvani_js_alert(id, alert.title.c_str(), alert.message.c_str(), buttons.c_str(), cancel, preferred);
}

void WebPlatform::alertChosen(int id, int index) {
    std::erase_if(openAlerts_, [id](const auto& open) { return open.first == id; });
    auto chosen = alerts_.take(id);
    if (!chosen) return;
    deliver([&] { chosen(index); });
}

void WebPlatform::setActivityIndicator(bool shown) {
    activityShown_ = shown;
    orvani_js_activity(shown);
}

double WebPlatform::keyboardShare(engine::Keyboard keyboard) const {
    const auto it = keyboardShares_.find(keyboard);
    return it != keyboardShares_.end() ? it->second : engine::phoneKeyboardShare(keyboard);
}

void WebPlatform::keyboardShown(engine::Keyboard keyboard, double share) {
    if (share > 0 && share < 1) keyboardShares_[keyboard] = share;
}

void WebPlatform::openUrl(const std::string& url) {
    log("open url " + url);
    orvani_js_open_url(url.c_str());
}

void WebPlatform::request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                          std::function<void(const engine::HttpResponse&)> done) {
    if (request.upload && uploadWatch_) uploadWatch_(progress, done);
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& h : request.headers) headers.push_back({h.name, h.value});
    const int id = requests_.add({std::move(progress), std::move(done), std::move(request.readBody)});
    const std::string headerText = headers.dump();
    const auto& upload = request.upload;
    orvani_js_request(id, request.method.c_str(), request.url.c_str(), headerText.c_str(), request.body.data(),
                      static_cast<int>(request.body.size()), request.timeoutMs.value_or(0),
                      upload ? orEmpty(upload->fieldName) : nullptr, upload ? orEmpty(upload->fileName) : nullptr,
                      upload ? orEmpty(upload->contentType) : nullptr,
                      upload ? upload->path.c_str() : nullptr);
}

void WebPlatform::requestProgress(int id, double sent, double total) {
    RequestWaiting* waiting = requests_.find(id);
    if (!waiting || !waiting->progress) return;
    const engine::HttpProgress progress{static_cast<std::int64_t>(sent), static_cast<std::int64_t>(total)};
    auto report = waiting->progress;
    deliver([&] { report(progress); });
}

void WebPlatform::requestDone(int id, int completed, int status, std::string body, std::string error) {
    RequestWaiting waiting = requests_.take(id);
    if (!waiting.done) return;
    engine::HttpResponse response;
    response.completed = completed != 0;
    response.status = status;
    response.error = std::move(error);
    response.hasBody = response.completed;
    response.body = std::move(body);
    if (response.completed) engine::readBody(response, waiting.readBody);
    deliver([&] { waiting.done(response); });
}

void WebPlatform::download(const std::string& url, const std::string& fileName,
                           std::function<void(const engine::DownloadEvent&)> listener) {
    const int id = downloads_.add(std::move(listener));
    downloadNames_[id] = fileName;
    orvani_js_download(id, url.c_str(), (kCaches / fileName).c_str());
}

void WebPlatform::downloadEvent(int id, int phase, int isError) {
    const auto kind = static_cast<engine::DownloadEvent::Phase>(phase);
    auto* listener = downloads_.find(id);
    if (!listener) return;
    const engine::DownloadEvent event{kind, isError != 0, downloadNames_[id]};
    auto call = *listener;
    if (kind == engine::DownloadEvent::Phase::Ended) {
        downloads_.take(id);
        downloadNames_.erase(id);
    }
    deliver([&] { call(event); });
}

void WebPlatform::readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) {
    const int id = secrets_.add([done = std::move(done)](int ok, int has, std::string value) {
        engine::SecretRead read{ok != 0, std::nullopt};
        if (ok && has) read.value = std::move(value);
        done(read);
    });
    orvani_js_secret(id, 0, key.c_str(), "");
}

void WebPlatform::writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) {
    const int id = secrets_.add([done = std::move(done)](int ok, int, std::string) { done(ok != 0); });
    orvani_js_secret(id, 1, key.c_str(), value.c_str());
}

void WebPlatform::deleteSecret(const std::string& key, std::function<void(bool)> done) {
    const int id = secrets_.add([done = std::move(done)](int ok, int, std::string) { done(ok != 0); });
    orvani_js_secret(id, 2, key.c_str(), "");
}

void WebPlatform::secretDone(int id, int ok, int has, std::string value) {
    auto done = secrets_.take(id);
    if (!done) return;
    deliver([&] { done(ok, has, std::move(value)); });
}

// A page has no push service of its own here: a browser's Web Push needs a push service that
// this machine cannot reach and a service key of the app's sender. The app gets no device id
// from the push service, as on an emulator; notifications can still be played by a tour.
void WebPlatform::initPush(engine::PushConfig, engine::NotificationHandler onNotification, engine::PushIdHandler) {
    onNotification_ = std::move(onNotification);
}

void WebPlatform::notification(const std::string& message, const std::optional<engine::Json>& data) {
    if (!onNotification_) return;
    auto handler = onNotification_;
    deliver([&] { handler(message, data); });
}

void WebPlatform::startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) {
    positionListener_ = std::move(listener);
    orvani_js_position(1);
}

void WebPlatform::stopPositionUpdates() {
    positionListener_ = nullptr;
    orvani_js_position(0);
}

void WebPlatform::position(int hasFix, double latitude, double longitude) {
    if (!positionListener_) return;
    engine::PositionReport report;
    if (hasFix) {
        report.latitude = latitude;
        report.longitude = longitude;
    }
    auto listener = positionListener_;
    deliver([&] { listener(report); });
}

void WebPlatform::pickPhoto(engine::Folder folder, const std::string& fileName, std::function<void(engine::PhotoPick)> done) {
    const int id = photos_.add(std::move(done));
    orvani_js_pick_photo(id, pathFor(fileName, folder).c_str());
}

void WebPlatform::photoDone(int id, int chosen) {
    auto done = photos_.take(id);
    if (!done) return;
    const engine::PhotoPick pick = chosen == 1   ? engine::PhotoPick::Chosen
                                   : chosen == 2 ? engine::PhotoPick::Unusable
                                                 : engine::PhotoPick::Cancelled;
    deliver([&] { done(pick); });
}

// The page leaves in a later task (web_exit), after the current event.
void WebPlatform::exitApp() { orvani_js_exit(); }

void WebPlatform::exitNow() {
    if (exited_) return;
    engine().dispatch([this] { engine().systemEvent(engine::SystemEvent::ApplicationExit); });
    exited_ = true;
    orvani_js_persist();
}

}  // namespace webplatform

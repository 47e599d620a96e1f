#include "fake_platform.h"

#include "engine/text_field.h"

#include <fstream>

#include "text_metrics.h"

#include "engine/engine.h"

#include <algorithm>
#include <stdexcept>

namespace fake {

namespace {

// More completions than this at one moment can only be a loop that would never end.
constexpr int kMaxDeliveriesAtOneMoment = 100000;

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

}  // namespace

engine::DeviceInfo defaultDevice() {
    engine::DeviceInfo device;
    device.identifier = "test-device";
    device.platformName = "android";
    device.systemName = "Android";
    device.pixelWidth = 1080;
    device.pixelHeight = 1920;
    device.statusBarHeight = 20;
    device.simulator = false;
    return device;
}

FakePlatform::FakePlatform(TempFolders folders, engine::DeviceInfo device)
    : folders_(std::move(folders)), device_(std::move(device)) {}

FakePlatform::~FakePlatform() = default;

// The clock

double FakePlatform::nextBoundary() const { return static_cast<double>(boundary_ * 1000) / 60; }

void FakePlatform::runFrame(double at) {
    now_ = at;
    lastFrame_ = at;
    while (nextBoundary() <= at) ++boundary_;
    engine().frame(at);
    // The keyboard follows the focus the app took away, as a phone's does after the frame.
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(engine().stage(), fields);
    for (const auto& field : fields)
        if (field->editing() && !field->focused()) engine().dispatch([&] { field->endEditingFromUser(false); });
}

void FakePlatform::advance(double ms) {
    if (!(ms >= 0)) throw std::logic_error("advance: the clock cannot go back");
    const double target = now_ + ms;
    int deliveredNow = 0;
    for (;;) {
        // Every boundary runs, idle or not: the engine's clock must be current when a completion
        // starts a timer, or the timer would count from a stale time.
        double frameAt = nextBoundary();
        // A timer due between two boundaries gets a frame of its own, at its due time.
        if (auto due = engine().nextFrameDue(); due && (!lastFrame_ || *due > *lastFrame_))
            frameAt = std::min(frameAt, std::max(*due, now_));

        if (!due_.empty()) {
            auto first = due_.begin();
            const double at = std::max(first->first.first, now_);
            if (at <= frameAt && at <= target) {
                deliveredNow = at == now_ ? deliveredNow + 1 : 0;
                if (deliveredNow > kMaxDeliveriesAtOneMoment)
                    throw std::logic_error("advance: completions keep falling due at " + std::to_string(at) + " ms");
                auto fn = std::move(first->second);
                due_.erase(first);
                now_ = at;
                engine().dispatch(fn);
                continue;
            }
        }
        if (frameAt > target) break;
        deliveredNow = 0;
        runFrame(frameAt);
    }
    now_ = target;
}

void FakePlatform::advanceFrame() {
    const double next = nextBoundary();
    advance(std::max(0.0, next - now_));
}

void FakePlatform::schedule(double delayMs, std::function<void()> fn) {
    due_.emplace(std::make_pair(now_ + std::max(0.0, delayMs), sequence_++), std::move(fn));
}

// Alerts

void FakePlatform::takeKeyboard() {
    schedule(0, [this] { closeKeyboard(); });
}

bool FakePlatform::closeKeyboard() {
    std::vector<std::shared_ptr<engine::TextField>> fields;
    engine::collectTextFields(engine().stage(), fields);
    bool closed = false;
    for (const auto& field : fields) {
        if (!field->editing()) continue;
        field->endEditingFromUser(false);
        closed = true;
    }
    return closed;
}

void FakePlatform::showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) {
    takeKeyboard();
    alerts_.push_back({std::move(alert.title), std::move(alert.message), std::move(alert.buttons), alert.cancelButton,
                       alert.defaultButton, true, {}});
    alertChoices_.push_back(std::move(chosen));
}

std::vector<RecordedAlert> FakePlatform::openAlerts() const {
    std::vector<RecordedAlert> open;
    std::copy_if(alerts_.begin(), alerts_.end(), std::back_inserter(open), [](const auto& a) { return a.open; });
    return open;
}

std::optional<RecordedAlert> FakePlatform::lastAlert() const {
    if (alerts_.empty()) return std::nullopt;
    return alerts_.back();
}

void FakePlatform::answerAlert(std::string_view buttonLabel) {
    auto it = std::find_if(alerts_.rbegin(), alerts_.rend(), [](const auto& a) { return a.open; });
    if (it == alerts_.rend())
        throw std::logic_error("answerAlert(\"" + std::string(buttonLabel) + "\"): no alert is open");
    const auto button = std::find(it->buttons.begin(), it->buttons.end(), buttonLabel);
    if (button == it->buttons.end())
        throw std::logic_error("answerAlert(\"" + std::string(buttonLabel) + "\"): the alert \"" + it->title +
                               "\" has the buttons [" + joined(it->buttons, ", ") + "]");
    chooseOnAlert(it, static_cast<int>(button - it->buttons.begin()));
}

bool FakePlatform::cancelNewestAlert() {
    auto it = std::find_if(alerts_.rbegin(), alerts_.rend(), [](const auto& a) { return a.open; });
    if (it == alerts_.rend()) return false;
    engine::AlertSpec alert;
    alert.cancelButton = it->cancelButton;
    chooseOnAlert(it, static_cast<int>(engine::alertCancelIndex(alert, it->buttons.size())));
    return true;
}

void FakePlatform::chooseOnAlert(std::vector<RecordedAlert>::reverse_iterator alert, int index) {
    alert->open = false;
    alert->chosen = index;
    auto chosen = alertChoices_[alerts_.rend() - alert - 1];
    if (chosen) engine().dispatch([&] { chosen(index); });
}

// Keychain

void FakePlatform::readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) {
    engine::SecretRead read{!keychainFailing_, std::nullopt};
    if (auto it = keychain_.find(key); read.ok && it != keychain_.end()) read.value = it->second;
    schedule(keychainDelayMs_, [done = std::move(done), read] { done(read); });
}

void FakePlatform::writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) {
    if (!keychainFailing_) keychain_[key] = value;
    schedule(keychainDelayMs_, [done = std::move(done), written = !keychainFailing_] { done(written); });
}

void FakePlatform::deleteSecret(const std::string& key, std::function<void(bool)> done) {
    if (!keychainFailing_) keychain_.erase(key);
    schedule(keychainDelayMs_, [done = std::move(done), deleted = !keychainFailing_] { done(deleted); });
}

// Push

void FakePlatform::initPush(engine::PushConfig config, engine::NotificationHandler onNotification,
                            engine::PushIdHandler onId) {
    pushConfig_ = std::move(config);
    onNotification_ = std::move(onNotification);
    onPushId_ = std::move(onId);
}

void FakePlatform::deliverNotification(std::string message, std::optional<engine::Json> data) {
    if (!onNotification_) throw std::logic_error("deliverNotification: the app registered no push handler");
    auto handler = onNotification_;
    engine().dispatch([&] { handler(message, data); });
}

void FakePlatform::deliverPushId(std::string id, std::optional<std::string> token) {
    if (!onPushId_) throw std::logic_error("deliverPushId: the app registered no push handler");
    auto handler = onPushId_;
    engine().dispatch([&] { handler(id, token); });
}

// Position and photo library

void FakePlatform::reportPosition(engine::PositionReport report) {
    if (!onPosition_) return;
    auto listener = onPosition_;
    engine().dispatch([&] { listener(report); });
}

void FakePlatform::pickPhoto(engine::Folder folder, const std::string& fileName,
                             std::function<void(engine::PhotoPick)> done) {
    takeKeyboard();
    photoPicks_.push_back({folder, fileName});
    onPhotoPicked_ = std::move(done);
}

void FakePlatform::choosePhoto(const std::string& jpegBytes) {
    if (!onPhotoPicked_) throw std::logic_error("choosePhoto: no photo pick is open");
    const RecordedPhotoPick& pick = photoPicks_.back();
    std::ofstream(pathFor(pick.fileName, pick.folder), std::ios::binary | std::ios::trunc) << jpegBytes;
    auto done = std::exchange(onPhotoPicked_, nullptr);
    engine().dispatch([&] { done(engine::PhotoPick::Chosen); });
}

void FakePlatform::cancelPhotoPick() {
    if (!onPhotoPicked_) throw std::logic_error("cancelPhotoPick: no photo pick is open");
    auto done = std::exchange(onPhotoPicked_, nullptr);
    engine().dispatch([&] { done(engine::PhotoPick::Cancelled); });
}

void FakePlatform::chooseUnusablePhoto() {
    if (!onPhotoPicked_) throw std::logic_error("chooseUnusablePhoto: no photo pick is open");
    auto done = std::exchange(onPhotoPicked_, nullptr);
    engine().dispatch([&] { done(engine::PhotoPick::Unusable); });
}

// Files

std::filesystem::path FakePlatform::folderPath(engine::Folder folder) const {
    switch (folder) {
        case engine::Folder::Documents: return folders_.documents();
        case engine::Folder::Caches: return folders_.caches();
        case engine::Folder::Package: break;
    }
    return folders_.package();
}

void FakePlatform::failRemoval(std::string fileName, std::string reason) {
    failedRemovals_[std::move(fileName)] = std::move(reason);
}

std::string FakePlatform::removeFile(const std::filesystem::path& file) {
    if (auto it = failedRemovals_.find(file.filename().string()); it != failedRemovals_.end()) return it->second;
    return Platform::removeFile(file);
}

void FakePlatform::failRename(std::string fileName, std::string reason) {
    if (reason.empty())
        failedRenames_.erase(fileName);
    else
        failedRenames_[std::move(fileName)] = std::move(reason);
}

std::string FakePlatform::renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (auto it = failedRenames_.find(from.filename().string()); it != failedRenames_.end()) return it->second;
    return Platform::renameFile(from, to);
}

// Text and log

engine::Size FakePlatform::measure(const std::string& text, const engine::TextStyle& style) const {
    return measureText(text, style);
}

bool FakePlatform::logged(std::string_view substring) const {
    return std::any_of(logLines_.begin(), logLines_.end(),
                       [&](const std::string& line) { return line.find(substring) != std::string::npos; });
}

std::string FakePlatform::logText() const { return joined(logLines_, "\n"); }

}  // namespace fake

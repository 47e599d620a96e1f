// The platform of the tests: a virtual clock and scripted everything, so that a screen's whole
// flow runs in microseconds and is checked exactly.
//
// The clock moves only in advance(ms). It runs, in time order, every moment that falls due:
// an engine frame at every 1000/60 ms boundary and at the exact due time of every engine timer,
// and every completion the platform owes (replies, downloads). At one moment the completions go
// first, in the order they were started, then the frame. Each is delivered through
// Engine::dispatch, never from inside the call that started it; a test action (answering an
// alert, delivering a push) is delivered at once, like a tap.
//
// Dos and don'ts:
// - Make the engine on this platform before the clock moves; the engine attaches itself.
// - Script every request a flow makes: a request with no scripted reply fails as a transport
//   failure "no scripted reply for <url>" (and is recorded), so that a test never hangs.
// - Answering an alert that is not there throws std::logic_error: the test is wrong, not the app.
#pragma once

#include "records.h"
#include "scripted_reply.h"
#include "temp_folders.h"

#include "engine/platform.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fake {

// 1080 × 1920 "android", status bar 20 points high, no simulator, identifier "test-device".
engine::DeviceInfo defaultDevice();

class FakePlatform final : public engine::Platform {
public:
    static constexpr double kFrameMs = 1000.0 / 60;

    explicit FakePlatform(TempFolders folders = TempFolders(), engine::DeviceInfo device = defaultDevice());
    ~FakePlatform() override;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    const TempFolders& folders() const { return folders_; }

    // The virtual clock.
    double now() const { return now_; }
    void advance(double ms);
    void settle() { advance(0); }
    // Runs everything up to and including the next frame boundary.
    void advanceFrame();

    // Network. A queued reply serves one request whose URL ends with `match` (an operation name
    // or a whole URL); a standing reply serves every such request once its queue is empty. When
    // several matches fit, the longest wins.
    void reply(std::string match, ScriptedReply reply);
    void replyAlways(std::string match, ScriptedReply reply);
    // Whether a reply's body goes through the request's reader before delivery, as the Qt
    // network does it (the default); a platform may leave the reading to the caller.
    void setReadsBodies(bool reads) { readsBodies_ = reads; }
    const std::vector<RecordedRequest>& requests() const { return requests_; }
    std::vector<RecordedRequest> requestsTo(std::string_view match) const;
    std::optional<RecordedRequest> lastRequestTo(std::string_view match) const;

    // Downloads: every download of `url` gets these bytes, written into its caches file when it
    // completes; or fails. Any other URL fails at once.
    void serveDownload(std::string url, std::string bytes, double delayMs = 0);
    void failDownload(std::string url, double delayMs = 0);
    const std::vector<RecordedDownload>& downloads() const { return downloads_; }

    // Alerts, oldest first.
    const std::vector<RecordedAlert>& alerts() const { return alerts_; }
    std::vector<RecordedAlert> openAlerts() const;
    // The newest alert, open or answered; nothing when none was shown.
    std::optional<RecordedAlert> lastAlert() const;
    // Chooses the button with that label on the newest open alert.
    void answerAlert(std::string_view buttonLabel);
    // The back key (Escape on the desktop) with an alert open: the newest open alert's cancel
    // button, chosen by the rule every platform shares. False, and nothing done, when none is open.
    bool cancelNewestAlert();
    // The phone's keyboard closed as its back key closes it: every field being edited ends its
    // editing. False when none was. Alerts and the photo library take the
    // keyboard the same way, at the moment after they open.
    bool closeKeyboard();
    // How much of the screen the keyboard covers, for every keyboard type; unset: a phone's
    // (engine::phoneKeyboardShare).
    void setKeyboardShare(std::optional<double> share) { keyboardShare_ = share; }

    bool activityIndicatorShown() const { return activityIndicator_; }
    bool statusBarTranslucent() const { return statusBarTranslucent_; }
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    bool exitRequested() const { return exitRequested_; }

    // The protected storage; while failing, reads report ok = false and writes fail. A call takes
    // effect at once; its result arrives as a completion, after the keychain's delay.
    std::map<std::string, std::string>& keychain() { return keychain_; }
    void setKeychainFailing(bool failing) { keychainFailing_ = failing; }
    // How long protected storage takes to answer (0: at the same moment).
    void setKeychainDelay(double ms) { keychainDelayMs_ = ms; }

    // Push: what the app registered with, and events from the push service.
    const std::optional<engine::PushConfig>& pushConfig() const { return pushConfig_; }
    void deliverNotification(std::string message, std::optional<engine::Json> data);
    void deliverPushId(std::string id, std::optional<std::string> token);

    // Position reports: whether the app listens, and a report from the phone (delivered at once,
    // like a tap; nothing happens while nobody listens).
    bool positionWatched() const { return static_cast<bool>(onPosition_); }
    void reportPosition(engine::PositionReport report);

    // The photo library: the picks the app opened, and the agent's answer to the open one.
    // choosePhoto writes the bytes to the file the app named, then reports the choice;
    // both throw std::logic_error when no pick is open.
    const std::vector<RecordedPhotoPick>& photoPicks() const { return photoPicks_; }
    bool photoPickOpen() const { return static_cast<bool>(onPhotoPicked_); }
    void choosePhoto(const std::string& jpegBytes);
    void cancelPhotoPick();
    // The agent chose a file that the library could not make a picture of: nothing is written.
    void chooseUnusablePhoto();

    // Makes removeFile of every file of that name fail with that reason.
    void failRemoval(std::string fileName, std::string reason);
    // Makes renameFile of every file of that name (the one renamed) fail with that reason; an
    // empty reason lets it work again.
    void failRename(std::string fileName, std::string reason);

    const std::vector<std::string>& logLines() const { return logLines_; }
    bool logged(std::string_view substring) const;
    std::string logText() const;

    // engine::Platform
    engine::Size measure(const std::string& text, const engine::TextStyle& style) const override;
    engine::DeviceInfo device() const override { return device_; }
    void log(std::string_view line) override { logLines_.emplace_back(line); }
    std::filesystem::path folderPath(engine::Folder folder) const override;
    std::string removeFile(const std::filesystem::path& file) override;
    std::string renameFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void showAlert(engine::AlertSpec alert, std::function<void(int index)> chosen) override;
    void setActivityIndicator(bool shown) override { activityIndicator_ = shown; }
    void setStatusBarTranslucent() override { statusBarTranslucent_ = true; }
    void openUrl(const std::string& url) override { openedUrls_.push_back(url); }
    double keyboardShare(engine::Keyboard keyboard) const override {
        return keyboardShare_.value_or(engine::phoneKeyboardShare(keyboard));
    }
    void request(engine::HttpRequest request, std::function<void(const engine::HttpProgress&)> progress,
                 std::function<void(const engine::HttpResponse&)> done) override;
    void download(const std::string& url, const std::string& fileName,
                  std::function<void(const engine::DownloadEvent&)> listener) override;
    void readSecret(const std::string& key, std::function<void(const engine::SecretRead&)> done) override;
    void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) override;
    void deleteSecret(const std::string& key, std::function<void(bool)> done) override;
    void initPush(engine::PushConfig config, engine::NotificationHandler onNotification,
                  engine::PushIdHandler onId) override;
    void exitApp() override { exitRequested_ = true; }
    void startPositionUpdates(std::function<void(const engine::PositionReport&)> listener) override {
        onPosition_ = std::move(listener);
    }
    void stopPositionUpdates() override { onPosition_ = nullptr; }
    void pickPhoto(engine::Folder folder, const std::string& fileName, std::function<void(engine::PhotoPick)> done) override;

private:
    struct DownloadScript {
        std::optional<std::string> bytes;  // nothing: the download fails
        double delayMs = 0;
    };

    // Runs `fn` through the engine's dispatch once the clock reaches now + delay.
    void schedule(double delayMs, std::function<void()> fn);
    std::optional<ScriptedReply> takeReply(const std::string& url);
    double nextBoundary() const;
    void takeKeyboard();
    void chooseOnAlert(std::vector<RecordedAlert>::reverse_iterator alert, int index);
    void runFrame(double at);

    TempFolders folders_;
    engine::DeviceInfo device_;

    double now_ = 0;
    std::optional<double> lastFrame_;
    std::int64_t boundary_ = 0;  // index of the next frame boundary not yet run
    std::uint64_t sequence_ = 0;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> due_;

    std::vector<std::pair<std::string, std::deque<ScriptedReply>>> queued_;
    std::map<std::string, ScriptedReply> standing_;
    std::vector<RecordedRequest> requests_;
    std::map<std::string, DownloadScript> downloadScripts_;
    std::vector<RecordedDownload> downloads_;

    std::vector<RecordedAlert> alerts_;
    std::vector<std::function<void(int)>> alertChoices_;  // one per alert
    bool activityIndicator_ = false;
    bool statusBarTranslucent_ = false;
    std::vector<std::string> openedUrls_;
    bool exitRequested_ = false;
    bool readsBodies_ = true;
    std::optional<double> keyboardShare_;

    std::map<std::string, std::string> keychain_;
    bool keychainFailing_ = false;
    double keychainDelayMs_ = 0;

    std::optional<engine::PushConfig> pushConfig_;
    engine::NotificationHandler onNotification_;
    engine::PushIdHandler onPushId_;

    std::function<void(const engine::PositionReport&)> onPosition_;
    std::vector<RecordedPhotoPick> photoPicks_;
    std::function<void(engine::PhotoPick)> onPhotoPicked_;

    std::map<std::string, std::string> failedRemovals_;
    std::map<std::string, std::string> failedRenames_;
    std::vector<std::string> logLines_;
};

}  // namespace fake

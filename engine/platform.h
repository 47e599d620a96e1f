// The platform interface: everything native that the engine and the app reach. The Qt platform
// (a phone-shaped window) and the fake platform of the tests implement it; the app sees nothing
// else of them.
//
// Dos and don'ts:
// - Every completion (request, download, alert choice, push event, secret) is delivered later, on the
//   engine's one event thread, through Engine::dispatch; never from inside the call that
//   started it and never from another thread.
// - A completion may arrive after the screen that asked for it is gone: callers capture only
//   weak handles (see display.h).
// - Nothing here turns certificate checks off.
#pragma once

#include "display.h"
#include "json.h"
#include "text_field.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Engine;

enum class Folder { Package, Documents, Caches };

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

struct DeviceInfo {
    std::string identifier;
    std::string platformName;  // lower case: "android", "ios"
    std::string systemName;    // the operating system as it names itself, e.g. "Android", "Mac OS X"
    int pixelWidth = 1080;     // physical screen, portrait
    int pixelHeight = 1920;
    double statusBarHeight = 20;  // content points
    bool simulator = false;
};

struct AlertSpec {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    // Where a keyboard answers the alert: the button that Escape (or the back key) chooses,
    // and the one that Enter chooses. Unset: the last button cancels, the first is the default.
    std::optional<size_t> cancelButton;
    std::optional<size_t> defaultButton;
};

// The buttons that the back key (Escape) and Enter choose on an alert of `count` buttons, the
// same on every platform: a named button that exists, else the last and the first.
size_t alertCancelIndex(const AlertSpec& alert, size_t count);
size_t alertDefaultIndex(const AlertSpec& alert, size_t count);

// The share of the screen's height that a phone's keyboard for a field of this type covers,
// along the bottom: about a third for the keypads, two fifths for the letters.
double phoneKeyboardShare(Keyboard keyboard);

struct HttpHeader {
    std::string name;
    std::string value;
};

// A file sent as the one part of a multipart/form-data body.
struct UploadFile {
    std::string fieldName;
    std::string fileName;
    std::string contentType;
    std::filesystem::path path;
};

// What a caller makes of a reply's body before the reply reaches it (for example the decoded
// JSON). A platform may run the reader off the event thread, as soon as the body is in, so that
// a long body costs the event nothing: a reader touches nothing but the body it is given and
// what it returns.
struct ReadBody {
    virtual ~ReadBody() = default;
};
using BodyReader = std::function<std::shared_ptr<const ReadBody>(const std::string& body)>;
// Told how long a reply's body is so far, each time a piece of it has come in, on the thread that
// collects it: a reader can get ready for a long body while the rest is on its way. It must be
// cheap and touch nothing the event thread uses.
using BodyGrowth = std::function<void(std::size_t bytesSoFar)>;
// Told once the request is on its way, on the thread that sends it: a reader that expects a long
// body can get ready for it before its first byte comes back. It must be cheap too.
using RequestSent = std::function<void()>;

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::vector<HttpHeader> headers;
    std::string body;
    std::optional<int> timeoutMs;      // the platform's default when unset
    std::optional<UploadFile> upload;  // replaces body with a multipart form
    BodyReader readBody;               // optional; run on a completed reply's body
    BodyGrowth bodyGrowing;            // optional; told as the reply's body comes in
    RequestSent sent;                  // optional; told when the request goes out
};

struct HttpProgress {
    std::int64_t sent = 0;
    std::int64_t total = 0;  // 0 or less: not known
};

struct HttpResponse {
    bool completed = false;  // false: no connection, time-out, TLS failure...
    std::string error;       // why it did not complete
    int status = 0;
    bool hasBody = false;
    // The body; empty once the request's reader has read it (`read` is then set).
    std::string body;
    // What the request's reader made of the body, when the platform ran it; nothing otherwise,
    // and the caller reads the body itself.
    std::shared_ptr<const ReadBody> read;
};

// Runs the request's reader on a completed reply's body, as a platform does off the event thread
// before it hands the reply over. The body is then freed here: a reader keeps what it needs of
// it, and a long body's memory goes back on the thread that read it. Were it freed while the
// reply's event runs, the event's own first touches of memory would wait for it. Inline: the
// network module, loaded apart, links no engine code.
inline void readBody(HttpResponse& response, const BodyReader& reader) {
    if (!reader || !response.hasBody) return;
    response.read = reader(response.body);
    std::string().swap(response.body);
}

struct DownloadEvent {
    enum class Phase { Began, Progress, Ended };
    Phase phase = Phase::Ended;
    bool isError = false;
    std::string fileName;  // in the caches folder
};

struct PushConfig {
    std::string appId;
    std::string sender;
};

// A notification's message and its additional data, when it carries any.
using NotificationHandler = std::function<void(const std::string& message, const std::optional<Json>& data)>;
// The device's identifier at the push service, and its push token when known.
using PushIdHandler = std::function<void(const std::string& playerId, const std::optional<std::string>& pushToken)>;

// One report of the phone's position; a report may come without a fix.
struct PositionReport {
    std::optional<double> latitude;
    std::optional<double> longitude;
    bool hasFix() const { return latitude.has_value() && longitude.has_value(); }
};

struct SecretRead {
    bool ok = false;  // false: the protected storage could not be read
    std::optional<std::string> value;
};

// The photo library's answer to one pick.
enum class PhotoPick { Chosen, Cancelled, Unusable };

class Platform : public TextMetrics {
public:
    // The engine that completions go to; set once, before anything is started.
    void attach(Engine& engine) { engine_ = &engine; }
    Engine& engine() const { return *engine_; }

    virtual DeviceInfo device() const = 0;
    virtual void log(std::string_view line) = 0;

    // Folders. The default file operations work on the real file system.
    virtual std::filesystem::path folderPath(Folder folder) const = 0;
    std::filesystem::path pathFor(std::string_view name, Folder folder) const { return folderPath(folder) / name; }
    virtual std::vector<FolderEntry> listFolder(Folder folder) const;
    // Empty on success, otherwise why the file could not be removed.
    virtual std::string removeFile(const std::filesystem::path& file);
    virtual std::string renameFile(const std::filesystem::path& from, const std::filesystem::path& to);

    // Native user interface.
    virtual void showAlert(AlertSpec alert, std::function<void(int index)> chosen) = 0;
    virtual void setActivityIndicator(bool shown) = 0;
    virtual void setStatusBarTranslucent() = 0;
    virtual void openUrl(const std::string& url) = 0;
    // How much of the screen's height the keyboard covers while a field of that type is edited.
    virtual double keyboardShare(Keyboard keyboard) const { return phoneKeyboardShare(keyboard); }

    // Network. `progress` may be empty; `done` is called exactly once.
    virtual void request(HttpRequest request, std::function<void(const HttpProgress&)> progress,
                         std::function<void(const HttpResponse&)> done) = 0;
    // GET url into the named file of the caches folder; the listener gets every phase.
    virtual void download(const std::string& url, const std::string& fileName,
                          std::function<void(const DownloadEvent&)> listener) = 0;

    // Protected storage of the one secret kept on the phone. A system keychain may take long to
    // answer (a D-Bus round trip, an unlock), so every result comes back later as an event; the
    // calls are carried out in the order they were made, so a read sees every earlier write.
    virtual void readSecret(const std::string& key, std::function<void(const SecretRead&)> done) = 0;
    // `done(false)`: the value was not stored (protected storage refused it or cannot be reached).
    virtual void writeSecret(const std::string& key, const std::string& value, std::function<void(bool)> done) = 0;
    // Deleting a secret that is not there succeeds.
    virtual void deleteSecret(const std::string& key, std::function<void(bool)> done) = 0;

    virtual void initPush(PushConfig config, NotificationHandler onNotification, PushIdHandler onId) = 0;

    // Position reports of the phone, each delivered as an event, until stopPositionUpdates. One
    // subscriber at a time: a new start replaces the listener. A phone without positioning
    // reports nothing at all.
    virtual void startPositionUpdates(std::function<void(const PositionReport&)> listener) = 0;
    virtual void stopPositionUpdates() = 0;

    // Opens the photo library. A chosen picture is written as a JPEG to `fileName` in `folder`
    // before `done(PhotoPick::Chosen)` arrives; Cancelled when the agent chose nothing, Unusable
    // when the choice was no usable picture (nothing is written). The camera is not offered.
    virtual void pickPhoto(Folder folder, const std::string& fileName, std::function<void(PhotoPick)> done) = 0;

    // Ends the app after the current event.
    virtual void exitApp() = 0;

protected:
    ~Platform() override = default;

private:
    Engine* engine_ = nullptr;
};

}  // namespace engine

#include "editshop_pictures.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/lib_util/avatar.h"
#include "app/lib_util/files.h"
#include "app/lib_util/image_cache.h"
#include "app/service_alert.h"

#include <ctime>
#include <memory>

namespace orvani {

namespace {

constexpr double kLibraryDelayMs = 100;
constexpr double kPreviewDelayMs = 500;
constexpr double kUploadDelayMs = 1000;
constexpr double kPictureSize = 100;

// The second alert after a refused upload (the service client has shown the first).
struct Refusal {
    std::string title;
    std::string button;
};

std::filesystem::path cached(const App& app, const std::string& name) {
    return app.platform.pathFor(name, engine::Folder::Caches);
}

// Clears the scratch file, opens the library 100 ms later and calls `chosen` once the library
// has written a picture to the scratch file; a choice that is no picture counts as none.
void openLibrary(App& app, const engine::Weak<engine::Group>& screen, std::function<void()> chosen) {
    auto owner = screen.lock();
    if (!owner) return;
    lib_util::clearPhotoCache(app.platform);
    app.engine.timers().after(kLibraryDelayMs, owner, [&app, screen, chosen = std::move(chosen)] {
        app.platform.pickPhoto(engine::Folder::Caches, lib_util::kPhotoSelectionFile,
                               [&app, screen, chosen](bool picked) {
                                   if (!picked || screen.expired()) return;
                                   if (!engine::pictureSize(cached(app, lib_util::kPhotoSelectionFile))) {
                                       app.log("photo library: the chosen file is no picture");
                                       return;
                                   }
                                   chosen();
                               });
    });
}

// The name under which the service stored the picture: that of the reply's last record.
std::string storedName(const json::Value& reply) {
    const json::Value info = json::field(reply, "returnInfo");
    return json::text(info.is_array() && !info.empty() ? info.back() : info, "imagename");
}

// Moves the scratch file to the visit's local name and uploads it; false when nothing could be
// sent. `stored` gets the service's name after a "0000" reply, and only while the screen is
// there: a reply that arrives after the agent has left belongs to a visit whose form is gone.
bool upload(App& app, const PictureFlow& flow, const char* imageType, Refusal refusal,
            std::function<void(const std::string& imagename)> stored) {
    if (!lib_util::isPlainFileName(flow.localName)) {
        app.log("uploadpict: no usable local name \"" + flow.localName + "\"");
        return false;
    }
    const auto local = cached(app, flow.localName);
    if (lib_util::fileExists(app.platform, flow.localName, engine::Folder::Caches))
        if (const auto error = app.platform.removeFile(local); !error.empty())
            app.log("Error removing file: " + flow.localName + ":" + error);
    if (const auto error = app.platform.renameFile(cached(app, lib_util::kPhotoSelectionFile), local); !error.empty()) {
        app.log("uploadpict: the chosen picture could not become " + flow.localName + ": " + error);
        return false;
    }
    app.platform.setActivityIndicator(true);
    app.api->uploadpict(
        {.imageType = imageType, .shopid = flow.shopid, .filename = flow.localName, .destination = engine::Folder::Caches},
        [&app, screen = flow.screen, refusal = std::move(refusal), stored = std::move(stored)](const Reply& reply) {
            app.platform.setActivityIndicator(false);
            if (screen.expired()) return;
            if (!hasCode(reply, "0000")) {
                showServiceFailure(app, reply, refusal.title, refusal.button);
                return;
            }
            const std::string name = storedName(*reply);
            // The name becomes a file of the caches folder and a field of the record; one that
            // would lead out of the folder is refused like an unreadable reply.
            if (!lib_util::isPlainFileName(name)) {
                app.log("uploadpict: no usable imagename \"" + name + "\"");
                showServiceFailure(app, std::nullopt, refusal.title, refusal.button);
                return;
            }
            stored(name);
        });
    return true;
}

// The chosen picture as the slot shows it: fitted into the circle and masked round.
std::shared_ptr<engine::Image> circlePicture(App& app, const std::filesystem::path& file) {
    auto picture = engine::Image::load(file);
    if (!picture) return nullptr;
    lib_util::fitImage(kPictureSize, kPictureSize, *picture);
    lib_util::addAvatarMask(app.platform, *picture);
    return picture;
}

// The preview draws from its file, so it follows the file when the file is renamed.
void previewFrom(App& app, const engine::Weak<engine::Group>& preview, const std::string& name) {
    auto group = preview.lock();
    if (!group) return;
    auto picture = circlePicture(app, cached(app, name));
    if (!picture) return;
    group->clear();
    group->insert(picture);
}

// One shop-picture flow. `choices` counts the pictures chosen in the flows that follow one
// another through the preview, so that a flow overtaken by a later choice leaves the form and
// the cached files to the later one.
struct ShopPicture {
    App& app;
    engine::Weak<engine::Group> slot;
    PictureFlow flow;
    std::shared_ptr<unsigned> choices;
};

void startShopPicture(const ShopPicture& run);

void uploadShopPicture(const ShopPicture& run, unsigned choice, const engine::Weak<engine::Group>& preview) {
    App& app = run.app;
    const bool sent = upload(app, run.flow, "01", {"แจ้งเตือน", "ตกลง"}, [&app, run, choice, preview](const std::string& name) {
        if (choice != *run.choices) return;
        if (const auto error = app.platform.renameFile(cached(app, run.flow.localName), cached(app, name));
            error.empty())
            previewFrom(app, preview, name);
        else
            app.log("uploadpict: " + run.flow.localName + " could not become " + name + ": " + error);
        if (run.flow.uploaded) run.flow.uploaded(name);
    });
    if (sent) previewFrom(app, preview, run.flow.localName);
}

void showPreview(const ShopPicture& run, unsigned choice) {
    App& app = run.app;
    auto slot = run.slot.lock();
    if (!slot || choice != *run.choices) return;
    auto picture = circlePicture(app, cached(app, lib_util::kPhotoSelectionFile));
    if (!picture) {
        app.log("shop picture: the chosen picture is gone");
        return;
    }
    auto preview = engine::newGroup(*slot);
    picture->alpha = 0;
    preview->insert(picture);
    app.engine.tweens().to(picture, {.alpha = 1});
    preview->addTouchListener([run](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Ended) startShopPicture(run);
        return true;
    });
    // Tied to the preview: a picture chosen again replaces it, and this upload with it.
    app.engine.timers().after(kUploadDelayMs, preview, [run, choice, weakPreview = engine::weak(preview)] {
        uploadShopPicture(run, choice, weakPreview);
    });
}

void startShopPicture(const ShopPicture& run) {
    openLibrary(run.app, run.flow.screen, [run] {
        auto slot = run.slot.lock();
        auto screen = run.flow.screen.lock();
        if (!slot || !screen) return;
        const unsigned choice = ++*run.choices;
        slot->clear();
        run.app.engine.timers().after(kPreviewDelayMs, screen, [run, choice] { showPreview(run, choice); });
    });
}

}  // namespace

void pickShopPicture(App& app, const engine::Weak<engine::Group>& slot, PictureFlow flow) {
    startShopPicture({app, slot, std::move(flow), std::make_shared<unsigned>(0)});
}

void attachIdCard(App& app, PictureFlow flow) {
    openLibrary(app, flow.screen, [&app, flow] {
        auto screen = flow.screen.lock();
        if (!screen) return;
        app.engine.timers().after(kUploadDelayMs, screen, [&app, flow] {
            upload(app, flow, "03", {app.dict("warning"), app.dict("submit")}, [flow](const std::string& name) {
                if (flow.uploaded) flow.uploaded(name);
            });
        });
    });
}

std::string uploadStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[15];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return stamp;
}

std::string shopPictureName(const std::string& stamp) { return "avatar_member" + stamp + ".png"; }

std::string idCardName(const std::string& shopid, const std::string& stamp) {
    return "idcard-" + shopid + "-" + stamp + ".png";
}

}  // namespace orvani

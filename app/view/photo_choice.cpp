#include "photo_choice.h"

#include "app/app.h"
#include "app/lib_util/files.h"

namespace orvani {

namespace {

constexpr double kLibraryDelayMs = 100;

std::filesystem::path cached(const App& app, const std::string& name) {
    return app.platform.pathFor(name, engine::Folder::Caches);
}

// The chosen picture as the file it is uploaded from; false (after the alert) when it is no
// picture or cannot be moved there.
bool take(App& app, const PhotoChoice& choice) {
    if (!engine::pictureSize(cached(app, choice.scratch))) {
        app.log("photo library: the chosen file is no picture");
        app.alert("แจ้งเตือน", app.dict("photo_not_picture"), {app.dict("submit")});
        return false;
    }
    // A rename replaces a file of the target's name in one step, so an upload of an earlier
    // choice that is still reading it never finds the name missing.
    if (const auto error = app.platform.renameFile(cached(app, choice.scratch), cached(app, choice.target));
        !error.empty()) {
        app.log("photo library: the chosen picture could not become " + choice.target + ": " + error);
        showUnusablePhoto(app);
        return false;
    }
    return true;
}

}  // namespace

void choosePhoto(App& app, const std::shared_ptr<engine::DisplayObject>& owner, PhotoChoice choice) {
    if (!owner) return;
    lib_util::clearPhotoCache(app.platform, choice.scratch);
    app.engine.timers().after(kLibraryDelayMs, owner, [&app, weakOwner = engine::weak(owner), choice = std::move(choice)] {
        app.platform.pickPhoto(engine::Folder::Caches, choice.scratch, [&app, weakOwner, choice](bool picked) {
            if (weakOwner.expired()) return;
            if (choice.closed) choice.closed();
            if (picked && take(app, choice) && choice.chosen) choice.chosen();
        });
    });
}

void showUnusablePhoto(App& app) {
    app.alert("แจ้งเตือน", app.dict("photo_unusable"), {app.dict("submit")});
}

}  // namespace orvani

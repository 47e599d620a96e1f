#include "editshop_pictures.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/lib_util/avatar.h"
#include "app/lib_util/files.h"
#include "app/lib_util/image_cache.h"
#include "app/service_alert.h"
#include "photo_choice.h"

#include <ctime>

namespace orvani {

namespace {

constexpr double kPreviewDelayMs = 500;
// From the choice to the upload: the shop picture's after its preview, the ID card's at once.
constexpr double kShopUploadDelayMs = kPreviewDelayMs + 1000;
constexpr double kIdCardUploadDelayMs = 1000;
constexpr double kPictureSize = 100;

std::filesystem::path cached(const App& app, const std::string& name) {
    return app.platform.pathFor(name, engine::Folder::Caches);
}

// The name under which the service stored the picture: that of the reply's last record.
std::string storedName(const json::Value& reply) {
    const json::Value info = json::field(reply, "returnInfo");
    return json::text(info.is_array() && !info.empty() ? info.back() : info, "imagename");
}

// The chosen picture as the slot shows it: fitted into the circle and masked round.
std::shared_ptr<engine::Image> circlePicture(App& app, const std::filesystem::path& file) {
    auto picture = engine::Image::load(file);
    if (!picture) return nullptr;
    lib_util::fitImage(kPictureSize, kPictureSize, *picture);
    lib_util::addAvatarMask(app.platform, *picture);
    return picture;
}

// The second alert after a refused upload (the service client has shown the first).
void showRefusal(App& app, PictureKind kind, const Reply& reply) {
    if (kind == PictureKind::ShopPicture)
        showServiceFailure(app, reply, "แจ้งเตือน", "ตกลง");
    else
        showServiceFailure(app, reply, app.dict("warning"), app.dict("submit"));
}

}  // namespace

ShopPictures::ShopPictures(App& app, Setup setup) : app_(app), setup_(std::move(setup)) {}

const char* ShopPictures::scratchName(PictureKind kind) {
    return kind == PictureKind::ShopPicture ? "select-photo-shop.jpg" : "select-photo-idcard.jpg";
}

std::string ShopPictures::localName(PictureKind kind) const {
    return kind == PictureKind::ShopPicture ? shopPictureName(setup_.stamp) : idCardName(setup_.shopid, setup_.stamp);
}

void ShopPictures::start(PictureKind kind) {
    auto screen = setup_.screen.lock();
    if (!screen || libraryOpen_) return;
    const std::string local = localName(kind);
    if (!lib_util::isPlainFileName(local)) {
        app_.log("uploadpict: no usable local name \"" + local + "\"");
        return;
    }
    libraryOpen_ = true;
    const std::weak_ptr<ShopPictures> self = weak_from_this();
    choosePhoto(app_, screen,
                {.scratch = scratchName(kind),
                 .target = local,
                 .closed = [self] {
                     if (auto p = self.lock()) p->libraryOpen_ = false;
                 },
                 .chosen = [self, kind] {
                     if (auto p = self.lock()) p->chosen(kind);
                 }});
}

void ShopPictures::chosen(PictureKind kind) {
    auto screen = setup_.screen.lock();
    if (!screen) return;
    const unsigned choice = ++flow(kind).choice;
    const std::weak_ptr<ShopPictures> self = weak_from_this();
    if (kind == PictureKind::ShopPicture) {
        if (auto slot = setup_.slot.lock()) slot->clear();
        app_.engine.timers().after(kPreviewDelayMs, screen, [self, choice] {
            if (auto p = self.lock()) p->showPreview(choice);
        });
    }
    const double wait = kind == PictureKind::ShopPicture ? kShopUploadDelayMs : kIdCardUploadDelayMs;
    app_.engine.timers().after(wait, screen, [self, kind, choice] {
        if (auto p = self.lock()) p->upload(kind, choice);
    });
}

void ShopPictures::showPreview(unsigned choice) {
    auto slot = setup_.slot.lock();
    if (!slot || !counts(PictureKind::ShopPicture, choice)) return;
    auto picture = circlePicture(app_, cached(app_, localName(PictureKind::ShopPicture)));
    if (!picture) {
        app_.log("shop picture: the chosen picture is gone");
        return;
    }
    slot->clear();
    auto preview = engine::newGroup(*slot);
    preview_ = engine::weak(preview);
    picture->alpha = 0;
    preview->insert(picture);
    app_.engine.tweens().to(picture, {.alpha = 1});
}

void ShopPictures::upload(PictureKind kind, unsigned choice) {
    if (!counts(kind, choice)) return;
    App& app = app_;
    app.platform.setActivityIndicator(true);
    ++uploadsRunning_;
    app.api->uploadpict({.imageType = kind == PictureKind::ShopPicture ? "01" : "03",
                         .shopid = setup_.shopid,
                         .filename = localName(kind),
                         .destination = engine::Folder::Caches},
                        [&app, self = weak_from_this(), kind, choice](const Reply& reply) {
                            auto p = self.lock();
                            // Another upload of the visit may still be on its way.
                            if (!p || --p->uploadsRunning_ == 0) app.platform.setActivityIndicator(false);
                            // A reply for a picture chosen again since, or for a visit that is
                            // over, changes nothing: the client has told the agent of a failure.
                            if (!p || !p->counts(kind, choice)) return;
                            if (!hasCode(reply, "0000")) {
                                showRefusal(app, kind, reply);
                                return;
                            }
                            const std::string name = storedName(*reply);
                            // The name becomes a file of the caches folder and a field of the
                            // record; one that would lead out of the folder is refused like an
                            // unreadable reply.
                            if (!lib_util::isPlainFileName(name)) {
                                app.log("uploadpict: no usable imagename \"" + name + "\"");
                                showRefusal(app, kind, std::nullopt);
                                return;
                            }
                            p->arrived(kind, choice, name);
                        });
}

void ShopPictures::arrived(PictureKind kind, unsigned choice, const std::string& imagename) {
    if (kind == PictureKind::ShopPicture) {
        // Under the service's name the avatar builder finds the picture in the cache next time.
        const std::string local = localName(kind);
        if (const auto error = app_.platform.renameFile(cached(app_, local), cached(app_, imagename)); !error.empty()) {
            app_.log("uploadpict: " + local + " could not become " + imagename + ": " + error);
        } else if (auto preview = preview_.lock()) {
            // The preview draws from its file, so it follows the file to its new name.
            if (auto picture = circlePicture(app_, cached(app_, imagename))) {
                picture->alpha = preview->children().empty() ? 1 : preview->children()[0]->alpha;
                preview->clear();
                preview->insert(picture);
            }
        }
    }
    if (counts(kind, choice) && setup_.uploaded) setup_.uploaded(kind, imagename);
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

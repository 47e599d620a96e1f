// The two pictures of the shop record in the editor: the shop's own picture (previewed in the
// circle at the top of the form, then uploaded as kind "01") and the copy of the owner's ID
// card (uploaded as kind "03", no preview). The flows share nothing but the photo library, which
// is open for one of them at a time: each has its own scratch file, its own local upload name
// and its own count of choices, so that neither can send or show the other's picture, whatever
// the order and timing of the agent's touches and the service's replies.
//
// A flow: the touch clears its scratch file and opens the library 100 ms later; the chosen
// picture moves at once to the flow's local upload name (photo_choice.h) and goes up after the
// fixed wait. A later choice in the same flow replaces the earlier one: the earlier choice's
// preview, upload and reply do nothing more, and the circle shows the picture that counts.
#pragma once

#include "engine/display.h"

#include <functional>
#include <memory>
#include <string>

namespace orvani {

class App;

enum class PictureKind { ShopPicture, IdCard };

class ShopPictures : public std::enable_shared_from_this<ShopPictures> {
public:
    struct Setup {
        // The editor's content: nothing happens once it is removed.
        engine::Weak<engine::Group> screen;
        // The group at the top of the form that holds the circular picture and carries its 75 %
        // scale: a chosen shop picture replaces its content (centred on the slot's origin, fitted
        // to 100 × 100, masked round, fading in), so that it shows at the avatar's size.
        engine::Weak<engine::Group> slot;
        std::string shopid;
        // The visit's stamp (uploadStamp) in the local upload names.
        std::string stamp;
        // The name the service stored the picture under, after a "0000" reply for the choice
        // that counts, while the screen is there.
        std::function<void(PictureKind, const std::string& imagename)> uploaded;
    };

    ShopPictures(App& app, Setup setup);

    // A touch on the shop's picture or a release of "แนบไฟล์". While the library is open (or
    // about to open) for either flow, another touch does nothing.
    void start(PictureKind kind);

    // The flow's scratch file and local upload name in the caches folder.
    static const char* scratchName(PictureKind kind);
    std::string localName(PictureKind kind) const;

private:
    struct Flow {
        unsigned choice = 0;  // the choice that counts
    };

    Flow& flow(PictureKind kind) { return kind == PictureKind::ShopPicture ? shop_ : idCard_; }
    bool counts(PictureKind kind, unsigned choice) { return flow(kind).choice == choice && !setup_.screen.expired(); }
    void chosen(PictureKind kind);
    void showPreview(unsigned choice);
    void upload(PictureKind kind, unsigned choice);
    void arrived(PictureKind kind, unsigned choice, const std::string& imagename);

    App& app_;
    Setup setup_;
    Flow shop_, idCard_;
    // The chosen shop picture in the slot, once shown.
    engine::Weak<engine::Group> preview_;
    bool libraryOpen_ = false;
    unsigned uploadsRunning_ = 0;
};

// The local date and time as 14 digits, YYYYMMDDhhmmss.
std::string uploadStamp();
// "avatar_member" + stamp + ".png" and "idcard-" + shop + "-" + stamp + ".png".
std::string shopPictureName(const std::string& stamp);
std::string idCardName(const std::string& shopid, const std::string& stamp);

}  // namespace orvani

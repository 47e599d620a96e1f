// The two pictures of the shop record in the editor: the shop's own picture (previewed in the
// circle at the top of the form, then uploaded as kind "01") and the copy of the owner's ID
// card (uploaded as kind "03", no preview). Each flow runs from the touch to the upload's
// reply: clear the scratch file, open the photo library 100 ms later, and upload the chosen
// picture under the visit's local name. A flow whose screen is gone does nothing more.
#pragma once

#include "engine/display.h"

#include <functional>
#include <string>

namespace orvani {

class App;

struct PictureFlow {
    // The editor's content: the flow stops once it is removed.
    engine::Weak<engine::Group> screen;
    std::string shopid;
    // The local upload name of this visit (made with uploadStamp at the form's build).
    std::string localName;
    // The name the service stored the picture under, after a "0000" reply while the screen is
    // still there; a name that is no plain file name is refused with an alert instead.
    std::function<void(const std::string& imagename)> uploaded;
};

// The shop picture. `slot` is the group at the top of the form that holds the circular picture
// and carries its 75 % scale: once a picture is chosen its content is replaced by the chosen
// photo (centred on the slot's origin, fitted to 100 × 100, masked round, fading in, so that it
// shows at the avatar's size), which takes the touches on it and starts this flow again. A
// picture chosen again overtakes an upload still on its way: only the later name reaches
// `uploaded`.
void pickShopPicture(App& app, const engine::Weak<engine::Group>& slot, PictureFlow flow);
void attachIdCard(App& app, PictureFlow flow);

// The local date and time as 14 digits, YYYYMMDDhhmmss.
std::string uploadStamp();
// "avatar_member" + stamp + ".png" and "idcard-" + shop + "-" + stamp + ".png".
std::string shopPictureName(const std::string& stamp);
std::string idCardName(const std::string& shopid, const std::string& stamp);

}  // namespace orvani

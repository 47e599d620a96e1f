// The application state: one object shared by every module for the whole process, filled by
// the launch sequence and by sign-in. It is never written to disk; what must survive a restart
// goes to the store explicitly.
#pragma once

#include "engine/geometry.h"
#include "engine/json.h"

#include <optional>
#include <string>

namespace orvani {

struct MyApp {
    std::string lang = "th";
    std::string deviceid;
    std::string buildMode;
    std::string apiOrvani;
    std::string api_key;
    std::string api_version;
    std::string appversion;
    std::string buildName;
    std::string platformName;
    std::optional<std::string> pushID;

    double width = 0, height = 0, centerX = 0, centerY = 0;
    // Height of the phone's status bar in content points, as the navigation bar uses it.
    double statusBarHeight = 0;

    std::string chkusername;

    // The signed-in agent, as the service sent it. `token` and `memberid` go back unchanged
    // (text or number) with every operation made on the agent's behalf.
    engine::Json needUpd;
    engine::Json token;
    engine::Json memberid;
    std::optional<std::string> memberName;
    std::optional<std::string> android_path;
    std::optional<std::string> ios_path;
    std::optional<std::string> memType;
    std::optional<std::string> memReferMesg;

    std::string tabBarBackgroundFile;
    std::string tabBarLeft;
    std::string tabBarMiddle;
    std::string tabBarRight;

    engine::Color white = engine::Color::white();
    // Font of ordinary screen texts; unset, so screens get the system font.
    std::optional<engine::Font> font;

    double standardW = 0, standardH = 0, actualRatio = 0;

    bool signedIn() const { return !token.is_null() && !memberid.is_null(); }
};

}  // namespace orvani

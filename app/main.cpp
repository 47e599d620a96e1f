#include "main.h"

#include "app.h"
#include "build_settings.h"
#include "json_read.h"
#include "lib_util/files.h"
#include "view/changepass.h"
#include "view/commissiondetail.h"
#include "view/createshop.h"
#include "view/editshop.h"
#include "view/home.h"
#include "view/login.h"
#include "view/lostpassword.h"
#include "view/outstandingdetail.h"
#include "view/outstandinglist.h"
#include "view/paymentdetail.h"
#include "view/paymentlist.h"
#include "view/shopalbum.h"
#include "view/splash.h"

namespace orvani {

void AppDeleter::operator()(App* app) const { delete app; }

namespace {

// The push service as the app names it in the title of a notification without extra data.
constexpr const char* kPushServiceName = "Push";
// The splash screen's first frame is up well within this, and its decision, the first thing
// that reads the store, comes seconds later.
constexpr double kStoreOpenDelayMs = 100;

void registerScenes(App& app) {
    auto& scenes = app.scenes();
    scenes.registerScene("view.splash", [&app] { return makeSplash(app); });
    scenes.registerScene("view.login", [&app] { return makeLogin(app); });
    scenes.registerScene("view.home", [&app] { return makeHome(app); });
    scenes.registerScene("view.lostpassword", [&app] { return makeLostPassword(app); });
    scenes.registerScene("view.changepass", [&app] { return makeChangePass(app); });
    scenes.registerScene("view.createshop", [&app] { return makeCreateShop(app); });
    scenes.registerScene("view.editshop", [&app] { return makeEditShop(app); });
    scenes.registerScene("view.shopalbum", [&app] { return makeShopAlbum(app); });
    scenes.registerScene("view.commissiondetail", [&app] { return makeCommissionDetail(app); });
    scenes.registerScene("view.outstandinglist", [&app] { return makeOutstandingList(app); });
    scenes.registerScene("view.outstandingdetail", [&app] { return makeOutstandingDetail(app); });
    scenes.registerScene("view.paymentlist", [&app] { return makePaymentList(app); });
    scenes.registerScene("view.paymentdetail", [&app] { return makePaymentDetail(app); });
}

void onNotification(App& app, const std::string& message, const std::optional<engine::Json>& data) {
    if (!data) {
        app.alert(std::string(kPushServiceName) + " Message", message, {"OK"});
        return;
    }
    if (data->is_object() && data->contains("discount")) {
        app.alert("Discount!", message, {"OK"});
    } else if (data->is_object() && data->contains("actionSelected")) {
        app.alert("Button Pressed!", "ButtonID:" + json::text(*data, "actionSelected"), {"OK"});
    }
}

// What the state keeps of the store, read as soon as it opens.
void takeStored(App& app) {
    app.myapp.lang = app.db.GET_DATA("language").value_or("th");
    app.myapp.chkusername = app.db.GET_DATA("username").value_or("");
}

bool onKey(App& app, const engine::KeyEvent& event) {
    if (event.keyName != "back") return false;
    if (!event.down) {
        // The question is asked in the stored language, even in the splash screen's first moment.
        app.db.connect();
        // Enter answers "No" as Escape does: no key ends the app by surprise.
        app.alert({.title = "Warning",
                   .message = app.dict("exitapp"),
                   .buttons = {app.dict("Yes"), app.dict("No")},
                   .cancelButton = 1,
                   .defaultButton = 1},
                  [&app](int index) {
                      if (index == 0) app.platform.exitApp();
                  });
    }
    return true;
}

}  // namespace

AppHandle launch(engine::Engine& engine) {
    AppHandle handle(new App(engine));
    App& app = *handle;
    MyApp& my = app.myapp;
    engine::Platform& platform = app.platform;

    // Creating the store at a first launch waits for the disk: it opens after the first frame.
    app.db.connectSoon(engine.timers(), kStoreOpenDelayMs, [&app] { takeStored(app); });
    registerScenes(app);
    lib_util::deleteAllFile(platform);

    const engine::DeviceInfo device = platform.device();
    my.deviceid = device.identifier;
    my.buildMode = build::kBuildMode;
    my.apiOrvani = my.buildMode == "dev" ? build::kHostDev : build::kHostPro;
    my.buildName = "";
    my.api_key = build::kApiKey;
    my.api_version = build::kApiVersion;
    my.appversion = build::kAppVersion;
    my.platformName = device.platformName;
    if (device.simulator) my.pushID = "123456789";

    const engine::Size content = engine.content();
    my.width = content.width;
    my.height = content.height;
    my.centerX = content.width / 2;
    my.centerY = content.height / 2;
    my.statusBarHeight = device.systemName == "Mac OS X" ? 20 : device.statusBarHeight;
    my.needUpd = nullptr;
    my.white = engine::Color::white();

    app.api.emplace(app);
    platform.setStatusBarTranslucent();

    my.tabBarBackgroundFile = "assets/tabBarBg7_2.png";
    my.tabBarLeft = "assets/tabBar_tabSelectedLeft7_2.png";
    my.tabBarMiddle = "assets/tabBar_tabSelectedMiddle7_2.png";
    my.tabBarRight = "assets/tabBar_tabSelectedRight7_2.png";

    app.scenes().gotoScene("view.splash");

    platform.initPush({build::kPushAppId, build::kPushSender},
                      [&app](const std::string& message, const std::optional<engine::Json>& data) {
                          onNotification(app, message, data);
                      },
                      // The push token is not used, and never logged.
                      [&app](const std::string& playerId, const std::optional<std::string>&) {
                          app.myapp.pushID = playerId;
                      });
    engine.setKeyHandler([&app](const engine::KeyEvent& event) { return onKey(app, event); });
    engine.setUnhandledErrorHandler(
        [&app](const std::string& message) { app.log("Handling the unhandled error " + message); });
    return handle;
}

}  // namespace orvani

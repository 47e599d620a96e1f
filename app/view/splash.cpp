#include "splash.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/service_alert.h"
#include "screen.h"

namespace orvani {

namespace {

constexpr double kDecisionDelayMs = 3000;

void decide(App& app, const engine::Weak<engine::Group>& screen) {
    const std::string userType = app.db.GET_DATA("user_type").value_or("");
    if (userType != "username") {
        app.scenes().removeHidden();
        goTo(app, "view.login", Move::Fade);
        return;
    }
    const std::string mobile = app.db.GET_DATA("username").value_or("");
    app.db.GET_PIN([&app, screen, mobile](const std::optional<std::string>& stored) {
        if (screen.expired()) return;
        const std::string pin = stored.value_or("");
        app.platform.setActivityIndicator(true);
        app.api->memberlogin(loginRequest(app, mobile, pin), [&app, screen, mobile, pin](const Reply& reply) {
            app.platform.setActivityIndicator(false);
            if (screen.expired()) return;
            if (!hasCode(reply, "0000") || !signInCompletion(app, mobile, pin, *reply, screen))
                goTo(app, "view.login", Move::Fade);
        });
    });
}

class Splash : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        const MyApp& my = app.myapp;
        background(engine::Color::white());
        auto logo = engine::newImage(content(), app.platform.pathFor("assets/logo.png", engine::Folder::Package),
                                     200, 200);
        logo->x = my.centerX;
        logo->y = my.centerY;
        app.engine.timers().after(kDecisionDelayMs, contentPtr(),
                                  [&app = app, screen = weakContent()] { decide(app, screen); });
    }
};

// The last record of a reply's returnInfo; a single record counts as a list of one.
json::Value lastRecord(const json::Value& reply) {
    json::Value info = json::field(reply, "returnInfo");
    return info.is_array() ? info.back() : info;
}

// A token or member identifier that a later request can carry: a text that is not empty, or a
// number.
bool usableCredential(const json::Value& value) {
    if (value.is_number()) return true;
    const auto text = json::text(value);
    return value.is_string() && text && !text->empty();
}

void takeMember(MyApp& my, const json::Value& record) {
    my.token = json::field(record, "memToken").toJson();
    my.memberid = json::field(record, "memId").toJson();
    // Kept as JSON, not as text, so that updateRequired() can still tell a number from a text.
    my.needUpd = json::field(record, "need_update").toJson();
    my.android_path = json::text(json::field(record, "android_path"));
    my.ios_path = json::text(json::field(record, "ios_path"));
    my.memberName = json::text(json::field(record, "memName"));
}

// Only the number 1 asks for an update; the text "1" does not.
bool updateRequired(const engine::Json& needUpd) { return needUpd.is_number() && needUpd.get<double>() == 1; }

// Home opens only after memType and memReferMesg have been taken over; on a failure the user gets
// an alert and stays on the current screen.
void enterHome(App& app, const engine::Weak<engine::Group>& screen) {
    app.platform.setActivityIndicator(true);
    app.api->getmemberinfo(app.api->withMember(engine::Json::object()), [&app, screen](const Reply& reply) {
        app.platform.setActivityIndicator(false);
        if (screen.expired()) return;
        if (!hasCode(reply, "0000")) {
            showServiceFailure(app, reply, app.dict("warning"), "OK");
            return;
        }
        const json::Value info = lastRecord(*reply);
        app.myapp.memType = json::text(json::field(info, "memType"));
        app.myapp.memReferMesg = json::text(json::field(info, "memReferMesg"));
        goTo(app, "view.home", Move::Fade, {{"scenes", "invite"}, {"page", "invitehome"}});
        app.scenes().removeHidden();
    });
}

}  // namespace

std::unique_ptr<engine::Scene> makeSplash(App& app) { return std::make_unique<Splash>(app); }

engine::Json loginRequest(const App& app, const std::string& mobile, const std::string& pin) {
    const MyApp& my = app.myapp;
    engine::Json request = {{"username", mobile},
                            {"password", pin},
                            {"app_version", my.appversion},
                            {"osmobile", my.platformName},
                            {"deviceid", my.deviceid}};
    // Without a push identifier the key is left out altogether, not sent empty.
    if (my.pushID) request["pushid"] = *my.pushID;
    return request;
}

bool signInCompletion(App& app, const std::string& mobile, const std::string& pin, const json::Value& reply,
                      engine::Weak<engine::Group> screen) {
    MyApp& my = app.myapp;
    const json::Value record = lastRecord(reply);
    // Without its token and member identifier the sign-in could not be used by any later
    // request: it counts as refused, and nothing of it is kept.
    if (!usableCredential(json::field(record, "memToken")) || !usableCredential(json::field(record, "memId"))) {
        app.log("memberlogin: the reply holds no usable memToken or memId");
        showServiceFailure(app, std::nullopt, app.dict("warning"), "OK");
        return false;
    }
    takeMember(my, record);
    app.db.SET_DATA("username", mobile);
    app.db.SET_DATA("password", pin);
    app.db.SET_DATA("user_type", "username");
    my.chkusername = app.db.GET_DATA("username").value_or("");

    if (updateRequired(my.needUpd)) {
        app.alert({.title = app.dict("warning"),
                   .message = app.dict("need_update"),
                   .buttons = {app.dict("cancel"), app.dict("download_new_version")},
                   .cancelButton = 0},
                  [&app](int index) {
                      if (index != 1) return;
                      const auto& link =
                          app.myapp.platformName == "android" ? app.myapp.android_path : app.myapp.ios_path;
                      if (link && !link->empty()) app.platform.openUrl(*link);
                  });
        return true;
    }
    enterHome(app, screen);
    return true;
}

}  // namespace orvani

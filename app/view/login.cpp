#include "login.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "engine/widgets/button.h"
#include "input_rules.h"
#include "keyboard_slide.h"
#include "screen.h"
#include "splash.h"

namespace orvani {

namespace {

constexpr size_t kMobileMax = 10;
constexpr size_t kPinMax = 4;
constexpr double kFieldsShownAfterMs = 2000;

class Login : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        const double w = my.width;
        slide_ = KeyboardSlide(app, contentPtr());

        background(theme::kBrandBlue)->addTouchListener([this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) slide_.rest();
            return true;
        });

        auto title = engine::newText(g, "Orvani", my.centerX, my.height / 4, {engine::Font::system(), 60});
        title->color = engine::Color::white();

        const double left = w * 0.1;
        const double fieldLeft = left + 35;
        const double fieldWidth = w * 0.9 - fieldLeft;
        const double mobileY = my.height * 0.5;
        const double pinY = mobileY + 55;

        mobile_ = row(g, "assets/login-user.png", left, fieldLeft, fieldWidth, mobileY);
        mobile_->keyboard = engine::Keyboard::Number;
        mobile_->setText(my.chkusername);
        if (my.chkusername.empty()) mobileHint_ = hint(g, app.dict("username"), fieldLeft, mobileY);
        limitLength(*mobile_, kMobileMax, [this](engine::TextField& f, engine::InputPhase phase) {
            edited(f, phase, mobileHint_);
        });

        pin_ = row(g, "assets/login-password.png", left, fieldLeft, fieldWidth, pinY);
        pin_->secure = true;
        pin_->keyboard = engine::Keyboard::Number;  // a PIN is four digits: the keypad
        pin_->visible = false;
        pinHint_ = hint(g, app.dict("pws"), fieldLeft, pinY);
        limitLength(*pin_, kPinMax, [this](engine::TextField& f, engine::InputPhase phase) {
            edited(f, phase, pinHint_);
        });
        app.engine.timers().after(kFieldsShownAfterMs, contentPtr(),
                                  [mobile = engine::weak(mobile_), pin = engine::weak(pin_)] {
                                      if (auto f = mobile.lock()) f->visible = true;
                                      if (auto f = pin.lock()) f->visible = true;
                                  });

        auto forgot = engine::newText(g, "ลืมรหัสผ่าน", w * 0.9, pinY + 30, {engine::Font::system(), 14});
        forgot->anchorX = 1;
        forgot->color = engine::Color::white();
        forgot->addTouchListener([&app = app](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended)
                goTo(app, "view.lostpassword", Move::Forward);
            return true;
        });

        engine::newButton(app.engine, g, my.centerX, pinY + 90,
                          whiteButton(app.dict("loginlabel"), w * 0.81, 45, [this] { signIn(); }));

        auto version = engine::newText(g, "Version " + my.appversion + " " + my.buildMode + " " + my.buildName, 10,
                                       my.height - 10, {engine::Font::system(), 12});
        version->anchorX = 0;
        version->anchorY = 1;
        version->color = engine::Color::white();
    }

    // Lays out one input row centred on y and returns just the field, since the caller still has
    // to configure it; the icon and the line are left to the group. The line runs from the icon's
    // left edge to the field's right edge, 67 + 221 - 32 = 256 at a width of 320.
    std::shared_ptr<engine::TextField> row(engine::Group& g, const char* icon, double left, double fieldLeft,
                                           double fieldWidth, double y) {
        auto image = engine::newImage(g, app.platform.pathFor(icon, engine::Folder::Package), 25, 25);
        image->anchorX = 0;
        image->x = left;
        image->y = y;
        auto field = engine::newTextField(g, fieldLeft, y, fieldWidth, 30);
        field->anchorX = 0;
        field->hasBackground = false;
        field->textColor = engine::Color::white();
        field->fontSize = 16;
        field->align = engine::Align::Left;
        auto line = engine::newRect(g, left, y + 20, fieldLeft + fieldWidth - left, 1);
        line->anchorX = 0;
        line->fill = engine::Color::white();
        return field;
    }

    std::shared_ptr<engine::Text> hint(engine::Group& g, const std::string& text, double x, double y) {
        auto label = engine::newText(g, text, x, y, {engine::Font::system(), 16});
        label->anchorX = 0;
        label->color = engine::Color::white();
        return label;
    }

    void edited(engine::TextField& field, engine::InputPhase phase, const std::shared_ptr<engine::Text>& hint) {
        slide_.onInput(field, phase);
        if (phase == engine::InputPhase::Editing && hint) hint->visible = field.text().empty();
    }

    void signIn() {
        // Copied here so that the reply handler works with the values that were sent, even if the
        // fields change while the request runs.
        const std::string mobile = mobile_->text();
        const std::string pin = pin_->text();
        if (mobile.empty()) {
            app.alert(app.dict("warning"), "กรุณากรอกเบอร์มือถือ", {app.dict("ok")});
            return;
        }
        if (pin.empty()) {
            app.alert(app.dict("warning"), app.dict("chkusepws"), {app.dict("ok")});
            return;
        }
        app.platform.setActivityIndicator(true);
        app.api->memberlogin(loginRequest(app, mobile, pin),
                             [&app = app, screen = weakContent(), mobile, pin](const Reply& reply) {
                                 // Comes before the expiry check, so the indicator goes off even
                                 // if the user has left the screen meanwhile.
                                 app.platform.setActivityIndicator(false);
                                 if (screen.expired()) return;
                                 // The reply is dereferenced only after hasCode has accepted it;
                                 // any other outcome passes it on undereferenced.
                                 if (hasCode(reply, "0000"))
                                     signInCompletion(app, mobile, pin, *reply, screen);
                                 else
                                     showServiceFailure(app, reply, app.dict("warning"), "OK");
                             });
    }

    std::shared_ptr<engine::TextField> mobile_, pin_;
    std::shared_ptr<engine::Text> mobileHint_, pinHint_;
    KeyboardSlide slide_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeLogin(App& app) { return std::make_unique<Login>(app); }

}  // namespace orvani

#include "lostpassword.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "input_rules.h"
#include "request_latch.h"
#include "screen.h"

namespace orvani {

namespace {

constexpr size_t kMobileMax = 10;

class LostPassword : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        latch_ = RequestLatch();
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        background(theme::kPageGreyBlue);

        auto bar = newNavigationBar(app, {.title = "ลืมรหัสผ่าน"});
        g.insert(bar);
        addBackControl(app, *bar, [&app = app] { goTo(app, "view.login", Move::Back); });
        const double top = bar->y + navigationBarHeight(app);

        auto instruction = engine::newText(g, "กรุณากรอกเบอร์มือถือของคุณ", my.centerX, top + 30, {engine::Font::system(), 16});
        instruction->color = engine::Color::black(0.7);

        mobile_ = engine::newTextField(g, my.centerX, top + 80, my.width * 0.8, 40);
        mobile_->align = engine::Align::Center;
        mobile_->fontSize = 18;
        mobile_->keyboard = engine::Keyboard::Number;
        mobile_->placeholder = "เบอร์มือถือ";
        limitLength(*mobile_, kMobileMax);

        engine::newButton(app.engine, g, my.centerX, top + 140,
                          orangeButton("ขอรหัสผ่านใหม่", my.width * 0.81, 35, [this] { requestNewPin(); }));
    }

    void requestNewPin() {
        const std::string mobile = mobile_->text();
        if (mobile.empty()) {
            app.alert(app.dict("warning"), "กรุณากรอกเบอร์มือถือ", {app.dict("ok")});
            return;
        }
        if (!latch_.take()) return;
        app.platform.setActivityIndicator(true);
        app.api->forgotpassword({{"mobile", mobile}, {"type", 1}},
                                [&app = app, screen = weakContent(), mobile, latch = latch_](const Reply& reply) {
                                    app.platform.setActivityIndicator(false);
                                    if (screen.expired()) return;
                                    if (!hasCode(reply, "0000")) {
                                        latch.release();
                                        showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                                        return;
                                    }
                                    app.alert("แจ้งเตือน", "ระบบได้ส่งรหัสผ่านใหม่ไปยัง " + mobile + " เรียบร้อยแล้ว", {"OK"});
                                    goTo(app, "view.login", Move::Forward);
                                });
    }

    std::shared_ptr<engine::TextField> mobile_;
    RequestLatch latch_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeLostPassword(App& app) { return std::make_unique<LostPassword>(app); }

}  // namespace orvani

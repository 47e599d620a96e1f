#include "changepass.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "engine/widgets/toast.h"
#include "input_rules.h"
#include "request_latch.h"
#include "screen.h"

#include <array>

namespace orvani {

namespace {

constexpr size_t kPinLength = 4;

class ChangePass : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        latch_ = RequestLatch();
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        background(engine::Color::white())->addTouchListener([this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended)
                for (auto& field : fields_) field->setFocus(false);
            return true;
        });

        auto bar = newNavigationBar(app, {.title = "เปลี่ยนรหัสผ่าน"});
        g.insert(bar);
        addBackControl(app, *bar, [&app = app] {
            goTo(app, "view.home", Move::Back, {{"scenes", "more"}, {"page", ""}});
        });
        const double top = bar->y + navigationBarHeight(app);

        const std::array<const char*, 3> labels = {"รหัสผ่านเดิม", "รหัสผ่านใหม่", "ยืนยันรหัสผ่านใหม่"};
        for (size_t i = 0; i < labels.size(); ++i) {
            const double y = top + 40 + 60.0 * i;
            auto label = engine::newText(g, labels[i], 10, y, {engine::Font::system(), 16});
            label->anchorX = 0;
            label->color = theme::kDarkGrey;
            const double boxX = my.width - 10 - my.width / 4;
            auto box = engine::newRect(g, boxX, y, my.width / 2, 36);
            box->fill = engine::Color::rgb255(240, 240, 240);
            box->stroke = engine::Color::rgb255(190, 190, 190);
            box->strokeWidth = 1;
            box->cornerRadius = 4;
            auto field = engine::newTextField(g, boxX, y, my.width / 2 - 10, 30);
            field->secure = true;
            field->hasBackground = false;
            field->keyboard = engine::Keyboard::Number;
            field->fontSize = 18;
            field->align = engine::Align::Center;
            field->placeholder = "****";
            limitLength(*field, kPinLength);
            fields_[i] = field;
        }
        engine::newButton(app.engine, g, my.centerX, top + 250,
                          orangeButton("เปลี่ยนรหัสผ่าน", my.width * 0.81, 40, [this] { change(); }));
    }

    // The first rule that the fields break, or nothing.
    const char* brokenRule() const {
        const std::string& current = fields_[0]->text();
        const std::string& next = fields_[1]->text();
        const std::string& confirmation = fields_[2]->text();
        if (current.empty()) return "กรุณากรอกรหหัสผ่านเดิม";
        if (next.empty()) return "กรุณากรอกรหหัสผ่านใหม่";
        if (confirmation.empty()) return "กรุณากรอกยืนยันรหหัสผ่านใหม่";
        if (next != confirmation) return "ยืนยันรหัสผ่านไหม่ ไม่เหมือนกัน โปรดตรวจสอบอีกครั้ง";
        // Catches what the equality test lets through: \"12\" entered twice matches but has two
        // digits, fewer than four. The current PIN is held to the same rule.
        for (const auto& field : fields_)
            if (countDigits(field->text()) < kPinLength) return "กรุณากรอกรหหัสผ่านจำนวน 4 หลัก";
        return nullptr;
    }

    void change() {
        // The change on its way, or the second tap of a double tap after a quick reply: the
        // fields emptied by a success are no rule broken.
        if (latch_.held()) return;
        if (const char* message = brokenRule()) {
            app.alert(app.dict("warning"), message, {app.dict("ok")});
            return;
        }
        const std::string newPin = fields_[1]->text();
        if (!latch_.take()) return;
        app.platform.setActivityIndicator(true);
        app.api->changepassword(
            app.api->withMember({{"oldpassword", fields_[0]->text()}, {"newpassword", newPin}}),
            [&app = app, fields = weakFields(), newPin, latch = latch_](const Reply& reply) {
                app.platform.setActivityIndicator(false);
                if (!hasCode(reply, "0000")) {
                    latch.release();
                    if (!fields[0].expired()) showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                    return;
                }
                latch.releaseAfterDoubleTap(app.engine);
                // The service now knows the new PIN: keep it for the next automatic sign-in even
                // when the agent has already left this screen.
                app.db.SET_DATA("password", newPin);
                for (const auto& weakField : fields)
                    if (auto field = weakField.lock()) field->setText("");
                if (!fields[0].expired()) engine::showToast(app.engine, "เปล่ยนรหัสผ่านใหม่สำเร็จ");
            });
    }

    std::array<engine::Weak<engine::TextField>, 3> weakFields() const {
        return {engine::weak(fields_[0]), engine::weak(fields_[1]), engine::weak(fields_[2])};
    }

    std::array<std::shared_ptr<engine::TextField>, 3> fields_;
    RequestLatch latch_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeChangePass(App& app) { return std::make_unique<ChangePass>(app); }

}  // namespace orvani

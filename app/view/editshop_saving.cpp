#include "editshop_saving.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/service_alert.h"
#include "editshop_visit.h"
#include "engine/widgets/toast.h"

namespace orvani {

namespace {

constexpr const char* kQuestion =
    "เมื่อท่านส่งอนุมัติร้านค้าแล้ว สมาชิก Orvani สามารถเข้าถึงร้านค้าที่ท่านแนะนำได้ทันที "
    "และท่านยังสามารถแก้ไขข้อมูลร้านค้าด้วยตัวเองหลังจากที่ได้รับอนุมัติแล้ว";

// What one button press sends, taken from the form when the button was released.
struct Save {
    engine::Json request;
    const char* confirmation;
    bool submission;
    std::string username;
};

void showFailedCheck(ShopEditor& e, const FailedCheck& check) {
    if (auto field = e.inputs.find(check.section); field != e.inputs.end()) field->second->setFocus(true);
    e.scrollTo(check.section);
    e.app.alert("แจ้งเตือน", check.message, {"ตกลง"});
}

// The shop has been submitted; the service makes its own password and sends it to the owner.
// It is asked also when the agent has already left the editor, so that no submitted shop is
// left without one.
void generatePassword(App& app, const std::weak_ptr<ShopEditor>& editor, const std::string& username) {
    const bool indicator = !editor.expired();
    if (indicator) app.platform.setActivityIndicator(true);
    app.api->generatepasswordshop({{"mobile", username}}, [&app, editor, indicator](const Reply& reply) {
        if (indicator) app.platform.setActivityIndicator(false);
        if (editor.expired()) return;
        if (!hasCode(reply, "0000")) {
            showServiceFailure(app, reply, "แจ้งเตือน", "OK");
            return;
        }
        goTo(app, "view.home", Move::Back, {{"scenes", "invite"}, {"page", "invitelist"}});
    });
}

void send(App& app, const std::weak_ptr<ShopEditor>& editor, const Save& save) {
    app.api->editshop(save.request, [&app, editor, save](const Reply& reply) {
        const bool shown = !editor.expired();
        if (!hasCode(reply, "0000")) {
            if (shown) showServiceFailure(app, reply, "แจ้งเตือน", "OK");
            return;
        }
        if (shown) engine::showToast(app.engine, save.confirmation);
        if (save.submission) generatePassword(app, editor, save.username);
    });
}

}  // namespace

void saveShop(ShopEditor& e, SaveButton button) {
    App& app = e.app;
    e.readInputs();
    const bool submission = button == SaveButton::Submit;
    const Save save{app.api->withMember(e.form.editshopRequest(e.shopid, button == SaveButton::Draft ? 1 : 4)),
                    submission ? "ส่งอนุมัติร้านค้าแล้ว" : "บันทึกข้อมูลร้านค้าแล้ว", submission, e.form.username};
    if (button != SaveButton::Draft) {
        if (auto failed = firstFailedCheck(e.form)) {
            showFailedCheck(e, *failed);
            return;
        }
    }
    if (!submission) {
        send(app, e.weak_from_this(), save);
        return;
    }
    // The back key cancels: a submission cannot be taken back.
    app.alert({.title = app.dict("warning"), .message = kQuestion, .buttons = {"ยกเลิก", "ส่งอนุมติ"}, .cancelButton = 0},
              [&app, editor = e.weak_from_this(), save](int chosen) {
                  if (chosen == 1 && !editor.expired()) send(app, editor, save);
              });
}

}  // namespace orvani

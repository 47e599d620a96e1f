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
    // A checked section without a text field has no entry in `inputs`; it is only scrolled to.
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
        auto e = editor.lock();
        if (!e) return;
        if (!hasCode(reply, "0000")) {
            e->saving.release();
            showServiceFailure(app, reply, "แจ้งเตือน", "OK");
            return;
        }
        goTo(app, "view.home", Move::Back, {{"scenes", "invite"}, {"page", "invitelist"}});
    });
}

// The indicator says that the save is on its way; the buttons take no tap until it has ended.
void send(App& app, const std::weak_ptr<ShopEditor>& editor, const Save& save) {
    app.platform.setActivityIndicator(true);
    app.api->editshop(save.request, [&app, editor, save](const Reply& reply) {
        app.platform.setActivityIndicator(false);
        const auto e = editor.lock();
        // A save leaves the buttons where they were: a double tap's second tap must find them
        // still held.
        if (e && !hasCode(reply, "0000")) e->saving.release();
        if (e && !save.submission && hasCode(reply, "0000")) e->saving.releaseAfterDoubleTap(app.engine);
        if (!hasCode(reply, "0000")) {
            if (e) showServiceFailure(app, reply, "แจ้งเตือน", "OK");
            return;
        }
        if (e) engine::showToast(app.engine, save.confirmation);
        if (save.submission) generatePassword(app, editor, save.username);
    });
}

}  // namespace

void saveShop(ShopEditor& e, SaveButton button) {
    App& app = e.app;
    if (!e.saving.take()) return;
    e.readInputs();
    const bool submission = button == SaveButton::Submit;
    const Save save{app.api->withMember(e.form.editshopRequest(e.shopid, button == SaveButton::Draft ? 1 : 4)),
                    submission ? "ส่งอนุมัติร้านค้าแล้ว" : "บันทึกข้อมูลร้านค้าแล้ว", submission, e.form.username};
    if (button != SaveButton::Draft) {
        if (auto failed = firstFailedCheck(e.form)) {
            e.saving.release();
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
                  auto e = editor.lock();
                  if (!e) return;
                  if (chosen == 1)
                      send(app, editor, save);
                  else
                      e->saving.release();
              });
}

}  // namespace orvani

#include "createshop.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "engine/widgets/button.h"
#include "input_rules.h"
#include "keyboard_slide.h"
#include "list_kit.h"
#include "screen.h"

#include <string>

namespace orvani {

namespace {

constexpr size_t kMobileMax = 10;
constexpr size_t kOtpMax = 6;
// Used both as the number the agent sees at the start and as the number of timer ticks; with a
// tick of 1000 ms the wait lasts one minute.
constexpr int kWaitSeconds = 60;
constexpr double kTickMs = 1000;
constexpr const char* kNoReference = "-";

// What one visit holds. Requests and the countdown keep it weakly and act only while the
// screen's content is still there.
struct Visit {
    engine::Weak<engine::Group> screen;
    std::shared_ptr<engine::TextField> name, mobile, otp;
    // Not just for display: verifyAndCreate reads the reference back from this text, so whatever
    // is shown here is what gets sent.
    std::shared_ptr<engine::Text> reference;
    engine::Weak<engine::Group> requestButton;
    std::shared_ptr<engine::Group> countdownLine;
    std::shared_ptr<engine::Text> seconds;
    // Unset until a password request succeeds; the verify request then leaves the key out.
    std::optional<std::string> transactionId;
    // Set only while a count is running, so a new count knows whether there is a timer to cancel.
    std::optional<engine::TimerId> countdown;
    int secondsLeft = 0;
};

// Null when the visit is gone, and also when its screen is. The second test matters because the
// scene's visit_ can keep the Visit alive after the content has been removed.
std::shared_ptr<Visit> live(const std::weak_ptr<Visit>& visit) {
    auto locked = visit.lock();
    return locked && !locked->screen.expired() ? locked : nullptr;
}

// Keeps the number at two characters, 9 as "09" and 60 as "60", because the word after it is
// placed once for a width of two digits.
std::string twoDigits(int count) { return (count < 10 ? "0" : "") + std::to_string(count); }

// Focuses the first of the fields that is empty; true when there was one.
bool focusFirstEmpty(std::initializer_list<engine::TextField*> fields) {
    // The order of the list decides which field gets the focus. Only emptiness counts here: a
    // mobile number of three digits passes.
    for (engine::TextField* field : fields) {
        if (!field->text().empty()) continue;
        field->setFocus(true);
        return true;
    }
    return false;
}

void startCountdown(App& app, const std::shared_ptr<Visit>& visit) {
    // The request button stays visible until a reply comes, so two requests can both succeed.
    // Without the cancel, two timers would lower the same secondsLeft.
    if (visit->countdown) app.engine.timers().cancel(*visit->countdown);
    if (auto button = visit->requestButton.lock()) button->visible = false;
    visit->secondsLeft = kWaitSeconds;
    visit->seconds->setText(twoDigits(kWaitSeconds));
    visit->countdownLine->visible = true;
    // The timer belongs to the screen's content, so it stops when the screen is left.
    visit->countdown = app.engine.timers().every(
        kTickMs, kWaitSeconds, visit->screen.lock(), [weakVisit = std::weak_ptr(visit)] {
            auto visit = live(weakVisit);
            if (!visit) return;
            // Lowered before it is shown: the first tick shows 59 and the sixtieth shows 00, which
            // is also the timer's last run.
            visit->seconds->setText(twoDigits(--visit->secondsLeft));
            if (visit->secondsLeft > 0) return;
            // The timer has used up its ticks, so its id is dropped and the next count has nothing
            // to cancel.
            visit->countdown.reset();
            visit->countdownLine->visible = false;
            if (auto button = visit->requestButton.lock()) button->visible = true;
        });
}

// Runs only after the password has been accepted. The shop is copied into the handler because its
// name is needed again for the editor.
void createShop(App& app, const std::weak_ptr<Visit>& weakVisit, const engine::Json& shop) {
    app.api->createshop(app.api->withMember(shop), [&app, weakVisit, shop](const Reply& reply) {
        if (!live(weakVisit)) return;
        if (!hasCode(reply, "0000")) {
            showServiceFailure(app, reply, "แจ้งเตือน", "OK");
            return;
        }
        const auto records = replyRecords(reply);
        // A reply without records and a record without the identifier both end as an empty string,
        // and take the same branch below.
        const std::string shopId = records.empty() ? "" : json::text(records.front(), "shopId");
        if (shopId.empty()) {
            // Created, but without an identifier the editor has nothing to open.
            showServiceFailure(app, std::nullopt, "แจ้งเตือน", "OK");
            return;
        }
        // The service calls the name shopname but the editor reads shopName, so it is renamed
        // here. The editor keeps this name over the one in the record it loads.
        goTo(app, "view.editshop", Move::ForwardSlow,
             {{"title", "รายละเอียดร้านค้าใหม่"},
              {"shopName", shop.at("shopname")},
              {"shopid", shopId},
              {"page", "createshop"}});
    });
}

class CreateShop : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        visit_ = std::make_shared<Visit>();
        visit_->screen = weakContent();
        slide_ = KeyboardSlide(app, contentPtr());
        background(theme::kPageGreyBlue)->addTouchListener([this](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Ended) slide_.rest();
            return true;
        });

        auto bar = newNavigationBar(app, {.title = "แนะนำร้านค้าใหม่"});
        g.insert(bar);
        addBackControl(app, *bar, [&app = app] {
            goTo(app, "view.home", Move::CloseToBelow, {{"scenes", "invite"}, {"page", "invitehome"}});
        });
        const double top = bar->y + navigationBarHeight(app);
        const double left = 20;
        const double width = my.width - 2 * left;

        label(g, "ชื่อร้านค้าที่คุณแนะนำ", left, top + 25);
        visit_->name = field(g, "กรอกชื่อร้านค้า", left, top + 55, width);

        label(g, "เบอร์มือถือเจ้าของร้านค้า", left, top + 95);
        visit_->mobile = field(g, "กรอกเบอร์มือถือ 10 หลัก", left, top + 125, width);
        visit_->mobile->keyboard = engine::Keyboard::Number;
        limitLength(*visit_->mobile, kMobileMax);

        label(g, "รหัสรักษาความปลอดภัย(OTP)", left, top + 165);
        auto hint = label(g, "*กรุณาแตะปุ่ม รับ OTP เพื่อรับรหัสรักษาความปลอดภัย", left, top + 187, 12);
        hint->color = engine::Color::black(0.5);
        auto referenceLabel = label(g, "รหัสอ้างอิง : ", left, top + 210);
        visit_->reference = label(g, kNoReference, left + referenceLabel->contentSize().width, top + 210);

        const double otpWidth = width * 0.6;
        visit_->otp = field(g, "รหัส OTP", left, top + 245, otpWidth);
        visit_->otp->keyboard = engine::Keyboard::Number;
        limitLength(*visit_->otp, kOtpMax,
                    [this](engine::TextField& f, engine::InputPhase phase) { slide_.onInput(f, phase); });
        const double buttonWidth = width - otpWidth - 10;
        visit_->requestButton = engine::weak(engine::newButton(
            app.engine, g, my.width - left - buttonWidth / 2, top + 245,
            orangeButton("รับ OTP", buttonWidth, 36, [this] { requestOtp(); })));

        visit_->countdownLine = engine::newGroup(g);
        visit_->countdownLine->visible = false;
        double x = left;
        for (const char* part : {"หากไม่ได้ได้รับ OTP กรุณากดอีกครั้งใน", "60", "วินาที"}) {
            auto text = label(*visit_->countdownLine, part, x, top + 282, 13);
            if (part == std::string_view("60")) visit_->seconds = text;
            x += text->contentSize().width + 4;
        }

        engine::newButton(app.engine, g, my.centerX, top + 330,
                          orangeButton("สร้างร้านค้า", my.width * 0.81, 40, [this] { verifyAndCreate(); }));
    }

    std::shared_ptr<engine::Text> label(engine::Group& g, const std::string& text, double x, double y,
                                        double size = 16) const {
        auto shown = engine::newText(g, text, x, y, {engine::Font::system(), size});
        shown->anchorX = 0;
        shown->color = theme::kDarkGrey;
        return shown;
    }

    std::shared_ptr<engine::TextField> field(engine::Group& g, const std::string& placeholder, double x, double y,
                                             double width) const {
        auto input = engine::newTextField(g, x, y, width, 36);
        input->anchorX = 0;
        input->fontSize = 16;
        input->placeholder = placeholder;
        return input;
    }

    void requestOtp() {
        Visit& v = *visit_;
        // Name and mobile are required before a password can be asked for; the first empty one
        // takes the focus and nothing is sent.
        if (focusFirstEmpty({v.name.get(), v.mobile.get()})) return;
        app.platform.setActivityIndicator(true);
        app.api->requestotp(
            app.api->withMember({{"shopname", v.name->text()}, {"mobile", v.mobile->text()}}),
            [&app = app, weakVisit = std::weak_ptr(visit_)](const Reply& reply) {
                // Comes before the check for a live visit, so the indicator goes off even when the
                // screen has been left.
                app.platform.setActivityIndicator(false);
                auto visit = live(weakVisit);
                if (!visit) return;
                if (!hasCode(reply, "0000")) {
                    showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                    return;
                }
                // One reference and one countdown: a reply with several records counts its first.
                const auto records = replyRecords(reply);
                // Accepted but without a record: there is no reference to show, so no countdown
                // starts and the button stays for another try.
                if (records.empty()) return;
                visit->reference->setText(json::text(records.front(), "refOtp"));
                visit->transactionId = json::text(records.front(), "transactionId");
                startCountdown(app, visit);
            });
    }

    void verifyAndCreate() {
        Visit& v = *visit_;
        if (focusFirstEmpty({v.name.get(), v.mobile.get(), v.otp.get()})) return;
        // The reference comes from the label on the screen, the transaction from the last
        // successful request.
        engine::Json verify = {{"ref", v.reference->text()}, {"otp", v.otp->text()}};
        if (v.transactionId) verify["transactionid"] = *v.transactionId;
        // Taken at the press of the button. Edits made while the password is being checked do not
        // change the shop that is created.
        const engine::Json shop = {{"shopname", v.name->text()}, {"mobile", v.mobile->text()}};
        app.platform.setActivityIndicator(true);
        app.api->verifyotp(app.api->withMember(std::move(verify)),
                           [&app = app, weakVisit = std::weak_ptr(visit_), shop](const Reply& reply) {
                               app.platform.setActivityIndicator(false);
                               if (!live(weakVisit)) return;
                               if (!hasCode(reply, "0000")) {
                                   showServiceFailure(app, reply, "แจ้งเตือน", "OK");
                                   return;
                               }
                               createShop(app, weakVisit, shop);
                           });
    }

    // The scene holds the Visit strongly; the reply handlers and the timer hold it weakly.
    std::shared_ptr<Visit> visit_;
    KeyboardSlide slide_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeCreateShop(App& app) { return std::make_unique<CreateShop>(app); }

}  // namespace orvani

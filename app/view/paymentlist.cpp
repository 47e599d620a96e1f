#include "paymentlist.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/lib_util/format.h"
#include "engine/widgets/table_view.h"
#include "income_kit.h"
#include "list_kit.h"
#include "screen.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orvani {

namespace {

constexpr double kSummaryHeight = 90;
constexpr double kHeadingTop = kSummaryHeight + 10;
constexpr double kHeadingHeight = 50;
constexpr double kTableLeft = 11;
constexpr double kRowHeight = 50;
constexpr double kRowGap = 3;
constexpr engine::Color kRowBlue = engine::Color::rgb255(214, 236, 250);
constexpr engine::Color kHeadingNavy = engine::Color::rgb255(22, 42, 74);
// Shown for a figure that cannot be worked out from what the service sent.
constexpr const char* kUnknownFigure = "-";

// A money amount as the service sends it: a number, or text that may group its thousands with
// ",". Nothing for anything else, so that no guess ever reaches a sum.
std::optional<double> amountOf(const engine::Json& value) {
    if (!value.is_string()) return json::number(value);
    std::string digits = value.get<std::string>();
    // The commas go before the conversion, so "1,250.50" is read as "1250.50".
    std::erase(digits, ',');
    return json::number(engine::Json(digits));
}

// An absent amount must not look like zero, so it gets its own sign.
std::string figure(std::optional<double> amount) { return amount ? lib_util::format_num(*amount, 2) : kUnknownFigure; }

struct Payment {
    engine::Json target;  // what the payment's detail is entered with
    std::string paymentPeriod, paymentAmount;
};

// The lowest 3 units are painted white over the row colour and look like a gap between rows.
// Everything else is centred in what remains: in a row of 50 the strip starts at 47 and the middle
// is 23.5.
void drawPayment(engine::Group& row, const engine::TableRow& info, const Payment& payment) {
    auto gap = engine::newRect(row, 0, info.height - kRowGap, info.width, kRowGap);
    gap->anchorX = gap->anchorY = 0;
    gap->fill = engine::Color::white();
    const double middle = (info.height - kRowGap) / 2;
    newTopLeftText(row, "เดือน " + payment.paymentPeriod, 10, middle, {engine::Font::system(), 14},
                   engine::Color::black())
        ->anchorY = 0.5;
    income::newTopRightText(row, "+ " + payment.paymentAmount, info.width - 30, middle,
                            {engine::Font::systemBold(), 16}, engine::Color::black())
        ->anchorY = 0.5;
    income::addChevron(row, info.width, info.height - kRowGap);
}

// Uses the same left edge and width as the table, so the heading lines up with the rows. On a
// screen 320 wide it runs from 11 to 311, with its texts set in by 10.
void drawHeading(App& app, engine::Group& screen, double top) {
    const double width = app.myapp.width - 20;
    auto heading = engine::newRect(screen, kTableLeft, top, width, kHeadingHeight);
    heading->anchorX = heading->anchorY = 0;
    heading->fill = kHeadingNavy;
    const double middle = top + kHeadingHeight / 2;
    newTopLeftText(screen, "รอบ", kTableLeft + 10, middle, {engine::Font::systemBold(), 16}, engine::Color::white())
        ->anchorY = 0.5;
    income::newTopRightText(screen, "รายได้รับ", kTableLeft + width - 10, middle, {engine::Font::systemBold(), 16},
                            engine::Color::white())
        ->anchorY = 0.5;
}

void drawList(App& app, engine::Group& screen, double top, const engine::Json& commissionValue, const Reply& reply) {
    auto payments = std::make_shared<std::vector<Payment>>();
    std::optional<double> received = 0.0;
    for (const json::Value& record : replyRecords(reply)) {
        const std::optional<double> amount = amountOf(json::field(record, "paymentAmount").toJson());
        received = received && amount ? std::optional(*received + *amount) : std::nullopt;
        engine::Json target =
            income::fieldsOf(record, {"paymentPeriod", "paymentCode", "paymentAmount", "paymentVat", "paymentNonVat",
                                      "paymentTax", "paymentNet", "paymentUpdatedate"});
        if (!commissionValue.is_null()) target["commissionValue"] = commissionValue;
        payments->push_back(
            {std::move(target), json::text(record, "paymentPeriod"), json::text(record, "paymentAmount")});
    }
    const std::optional<double> commission = amountOf(commissionValue);
    std::optional<double> next;
    if (commission && received) next = *commission - *received;

    income::drawSummaryBox(app, screen, top);
    income::fillSummaryBox(
        app, screen, top,
        {{{"ค่าคอมฯ ทั้งหมด", figure(commission)}, {"ได้รับแล้ว", figure(received)}, {"ได้รับรอบถัดไป", figure(next)}}});
    drawHeading(app, screen, top + kHeadingTop);

    const MyApp& my = app.myapp;
    const double tableTop = top + kHeadingTop + kHeadingHeight;
    const engine::TableView table = engine::newTableView(
        app.engine, screen,
        {.left = kTableLeft,
         .top = tableTop,
         .width = my.width - 20,
         .height = std::max(0.0, my.height - tableTop),
         .onRowRender = [payments](const std::shared_ptr<engine::Group>& row,
                                   const engine::TableRow& info) { drawPayment(*row, info, payments->at(info.index)); },
         .onRowTouch =
             [&app, payments](const engine::TableRow& info, engine::TouchPhase phase) {
                 if (phase == engine::TouchPhase::Ended)
                     goTo(app, "view.paymentdetail", Move::Forward, payments->at(info.index).target);
             }});
    engine::Color pressed = kRowBlue;
    pressed.a = 0.5;
    table.insertRows(payments->size(), {.height = kRowHeight, .color = kRowBlue, .pressedColor = pressed});
}

class PaymentList : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override {
        engine::Group& g = content();
        const double top = income::drawFrame(app, g, "รายการจ่ายคอมฯ", [&app = app] { income::backToIncomeTab(app); });
        // The reply may come after the agent has left; the weak handle makes that harmless.
        app.api->paymentlist(app.api->withMember(engine::Json::object()),
                             [&app = app, screen = weakContent(), top,
                              commissionValue = json::field(params, "commissionValue")](const Reply& reply) {
                                 auto group = screen.lock();
                                 if (!group) return;
                                 income::showListReply(
                                     app, *group, reply,
                                     {.fontSize = 16, .panel = true, .top = top, .bottom = app.myapp.height - 10},
                                     [&] { drawList(app, *group, top, commissionValue, reply); });
                             });
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makePaymentList(App& app) { return std::make_unique<PaymentList>(app); }

}  // namespace orvani

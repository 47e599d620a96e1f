// The income tab: the three summary cards and one row per accounting period. The amounts are
// shown as the service sent them.
#include "tab_content.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "engine/widgets/button.h"
#include "engine/widgets/table_view.h"
#include "income_kit.h"
#include "list_kit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvani {

namespace {

// The cards start this far above the y that the tab is given, so the table, which is placed from
// the cards' top, moves up with them.
constexpr double kCardsAbove = 10;
constexpr double kCardHeight = 100;
// Kept free at the bottom of the screen, by the table's height as well as by the panel bounds
// handed to showListReply.
constexpr double kBottomGap = 50;
constexpr double kRowHeight = 120;
constexpr engine::Color kLinkBlue = engine::Color::rgb255(0, 51, 153);
constexpr engine::Color kLinkBluePressed = engine::Color::rgb255(0, 51, 153, 0.5);

// One table row with its own copies of the values. The table draws rows and answers touches after
// the reply handler has returned, so nothing here may point into the reply.
struct Period {
    engine::Json target;  // what the commission detail is entered with
    std::string periodName, total, pay, outstanding;
};

// The target asks for the two fields period and periodName and leaves the amounts out; the amounts
// are kept as text for drawing.
Period periodOf(const json::Value& record) {
    return {income::fieldsOf(record, {"period", "periodName"}), json::text(record, "periodName"),
            json::text(record, "total"), json::text(record, "pay"), json::text(record, "outstanding")};
}

// The field name is looked up twice in the summary: as text for the card's amount, and as a JSON
// value for the scene that the link opens.
struct Card {
    const char* title;
    const char* field;
    engine::Color valueColor;
    const char* scene;  // where the link leads; none for the first card
};

constexpr std::array<Card, 3> kCards = {{
    {"ทั้งหมด", "totalAll", engine::Color::black(), nullptr},
    {"ค่าคอมฯ ที่ได้รับ", "payAll", income::kGreen, "view.paymentlist"},
    {"ร้านค้าค้างจ่าย", "outstandingAll", income::kRed, "view.outstandinglist"},
}};

void drawCards(App& app, engine::Group& tab, double top, const json::Value& summary) {
    const MyApp& my = app.myapp;
    // Each card takes a third of the screen less 10, and starts 5 into its third. On a width of
    // 330 the cards are 100 wide and start at 5, 115 and 225, which leaves gaps of 10 and outer
    // margins of 5.
    const double width = my.width / 3 - 10;
    for (size_t i = 0; i < kCards.size(); ++i) {
        const Card& card = kCards[i];
        const double left = 5 + my.width / 3 * static_cast<double>(i);
        const double right = left + width - 5;
        auto face = engine::newRect(tab, left, top, width, kCardHeight);
        face->anchorX = face->anchorY = 0;
        face->fill = engine::Color::white();
        income::newTopRightText(tab, card.title, right, top + 12, {engine::Font::system(), 12}, kRowGrey);
        // The amount goes out as the field's text, without the baht formatting that the rows below
        // get.
        income::newTopRightText(tab, json::text(summary, card.field), right, top + 32, {engine::Font::systemBold(), 16},
                                card.valueColor);
        // A null scene ends the card here, so the total has no link.
        if (!card.scene) continue;
        engine::Json params = {{"scenes", "home"}};
        // The amount travels to the next scene in the JSON type it arrived in. When the summary
        // has no value the key is left out rather than sent as null.
        if (const json::Value value = json::field(summary, card.field); !value.is_null())
            params["commissionValue"] = value.toJson();
        // The button is 80 wide and centred 40 left of the text edge, so its right side lines up
        // with the amounts above it. The handler copies scene and params, because both belong to
        // this turn of the loop.
        engine::newButton(
            app.engine, tab, right - 40, top + 78,
            {.label = "รายละเอียด >",
             .width = 80,
             .height = 30,
             .fill = engine::Color::white(),
             .fillPressed = engine::Color::white(),
             .labelColor = kLinkBlue,
             .labelColorPressed = kLinkBluePressed,
             .fontSize = 12,
             .onRelease = [&app, scene = card.scene, params] { goTo(app, scene, Move::Forward, params); }});
    }
}

void drawPeriod(engine::Group& row, const engine::TableRow& info, const Period& period) {
    // The amounts end 30 before the row's edge, which leaves room for the chevron.
    const double valueEdge = info.width - 30;
    newTopLeftText(row, "รอบ " + period.periodName, 10, 10, {engine::Font::systemBold(), 16}, engine::Color::black());
    struct Line {
        const char* label;
        // A reference into the period, good only because the array of lines does not outlive this
        // call.
        const std::string& value;
        engine::Color color;
    };
    const std::array<Line, 3> lines = {{{"ค่าคอมฯ ทั้งหมด", period.total, engine::Color::black()},
                                        {"ค่าคอมฯ ที่ได้รับ", period.pay, income::kGreen},
                                        {"ร้านค้าค้างจ่าย", period.outstanding, income::kRed}}};
    // The three lines sit at 40, 64 and 88, inside a row of 120.
    double y = 40;
    for (const Line& line : lines) {
        newTopLeftText(row, line.label, 10, y, {engine::Font::system(), 14}, kRowGrey);
        income::newTopRightText(row, income::baht(line.value), valueEdge, y, {engine::Font::system(), 14}, line.color);
        y += 24;
    }
    income::addChevron(row, info.width, info.height);
}

void drawTab(App& app, engine::Group& tab, double top, const Reply& reply) {
    const json::Value summary = income::summaryOf(reply);
    drawCards(app, tab, top, summary);
    // Shared by both table callbacks, which keep the list alive after this function returns. It is
    // filled before the table exists and not changed afterwards, so a row's index stays valid as
    // an index into it.
    auto periods = std::make_shared<std::vector<Period>>();
    for (const json::Value& record : income::recordsIn(summary, "commissionDetail"))
        periods->push_back(periodOf(record));

    const MyApp& my = app.myapp;
    // The table begins 10 under the cards and runs down to the bottom gap. With top at 100 and a
    // screen height of 480 it starts at 210 and is 220 high; on a very short screen the height
    // stops at zero instead of turning negative.
    const double tableTop = top + kCardHeight + 10;
    const engine::TableView table = engine::newTableView(
        app.engine, tab,
        {.left = 5,
         .top = tableTop,
         .width = my.width - 10,
         .height = std::max(0.0, my.height - kBottomGap - tableTop),
         .onRowRender = [periods](const std::shared_ptr<engine::Group>& row,
                                  const engine::TableRow& info) { drawPeriod(*row, info, periods->at(info.index)); },
         .onRowTouch =
             [&app, periods](const engine::TableRow& info, engine::TouchPhase phase) {
                 if (phase == engine::TouchPhase::Ended)
                     goTo(app, "view.commissiondetail", Move::ForwardSlow, periods->at(info.index).target);
             }});
    // One row per period, in the same order, is what lets the callbacks use info.index directly.
    // No periods means no rows.
    for (size_t i = 0; i < periods->size(); ++i)
        table.insertRow(
            {.height = kRowHeight, .color = engine::Color::white(), .lineColor = engine::Color::black(0.1)});
}

}  // namespace

// The tab stays as it is until the reply arrives; drawing happens in the callback.
void commissionlist(App& app, double, double y, engine::Group& group) {
    const double top = y - kCardsAbove;
    // The reply may come after the agent has chosen another tab; the weak handle makes that
    // harmless.
    app.api->commissionlist(
        app.api->withMember(engine::Json::object()),
        [&app, tab = engine::weak(std::static_pointer_cast<engine::Group>(group.shared_from_this())),
         top](const Reply& reply) {
            // The strong handle keeps the tab's group alive while it is being filled.
            auto group = tab.lock();
            if (!group) return;
            // The drawing callback captures the group, top and the reply by reference, so it can
            // be used only while this handler is running.
            income::showListReply(app, *group, reply,
                                  {.fontSize = 16, .panel = true, .top = top, .bottom = app.myapp.height - kBottomGap},
                                  [&] { drawTab(app, *group, top, reply); });
        });
}

}  // namespace orvani

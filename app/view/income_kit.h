// What the income screens share: their colours (green for money received, red for money still
// owed or deducted), the frame of a screen with its way back, the white panel with the faint
// message that stands in for a list the service has nothing for ("0010"), the white summary box
// with its three columns, and the small texts of a row. Amounts are shown as the service sent
// them; only the payment list computes and formats figures of its own.
#pragma once

#include "app/api.h"
#include "engine/display.h"
#include "engine/json.h"
#include "engine/widgets/table_view.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace orvani {

class App;

namespace income {

inline constexpr engine::Color kGreen = engine::Color::rgb255(0x00, 0xA7, 0x14);
inline constexpr engine::Color kRed = engine::Color::rgb255(0xFC, 0x12, 0x12);

// The home screen on the recommendation area with the income tab selected, sliding back.
void backToIncomeTab(App& app);

// The light grey-blue background, the navigation bar with the title and the back control that
// runs `onBack`; gives the bar's bottom edge, where the screen's content starts.
double drawFrame(App& app, engine::Group& screen, const std::string& title, std::function<void()> onBack);

// The amount followed by the unit, two spaces apart.
std::string baht(const std::string& amount);

// The summary record of a reply: the last of its records (the service sends one); an empty
// record when there is none.
json::Value summaryOf(const Reply& reply);
// The records in the list under `key` of `record`, in order; anything else in the list is skipped.
std::vector<json::Value> recordsIn(const json::Value& record, const char* key);

// The fields of a record that it has, unchanged: what travels from a row to the next screen.
engine::Json fieldsOf(const json::Value& record, std::initializer_list<const char*> keys);
engine::Json fieldsOf(const engine::Json& record, std::initializer_list<const char*> keys);

// How a list shows that the service has nothing for it: the message as faint text at the centre
// of the screen, over a white panel the screen width less 20 points from `top` down to `bottom`
// when `panel` holds.
struct NoData {
    double fontSize = 16;
    bool panel = false;
    double top = 0, bottom = 0;
};

// What a list's reply brings, shown in `group`: "0000" is drawn by `draw`, "0010" as `noData`
// says, anything else is the notice with the reply's message (nothing more after a transport
// failure, which the service client has told the agent about).
void showListReply(App& app, engine::Group& group, const Reply& reply, const NoData& noData,
                   const std::function<void()>& draw);

// The white box under a bar, the screen width less 20 points and 90 high.
void drawSummaryBox(App& app, engine::Group& group, double top);
struct SummaryColumn {
    std::string title;
    std::string value;
};
// Three columns in the box, left to right: a grey title of 14 points over a bold black value of
// 18, centred at 0.33, 1 and 1.66 times the screen's centre. A text wider than a third of the
// box is drawn smaller, and an outer column comes in as far as it must to stay inside the box.
void fillSummaryBox(App& app, engine::Group& group, double top, const std::array<SummaryColumn, 3>& columns);

// One line of text whose top-right corner is at (x, y).
std::shared_ptr<engine::Text> newTopRightText(engine::Group& group, std::string text, double x, double y,
                                              engine::TextStyle style, engine::Color color);
// The grey ">" at the right end of a row that opens something.
void addChevron(engine::Group& row, double width, double height);

// A table view inset 10 points on each side, from `top` down to 10 points above the bottom of
// the screen.
engine::TableView newInsetTable(App& app, engine::Group& screen, double top,
                                std::function<void(engine::Group& row, const engine::TableRow& info)> onRowRender,
                                std::function<void(const engine::TableRow& row)> onRowTap = {});

}  // namespace income
}  // namespace orvani

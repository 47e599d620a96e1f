/*
 * Builds the shared parts of the income screens in a display group the caller owns, and picks out
 * the record fields they show or pass on. drawFrame returns the y at which content may start, the
 * kind of value the summary box and the inset table take as their top. drawSummaryBox paints the
 * box and fillSummaryBox puts the texts on it, so they need the same top, and the box comes first
 * to lie beneath. showListReply chooses by the reply's code whether the caller's draw runs.
 * Nothing is remembered between calls; screen sizes are read from app.myapp each time.
 */
#include "income_kit.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/service_alert.h"
#include "app/theme.h"
#include "list_kit.h"

#include <algorithm>

namespace orvani::income {

namespace {
constexpr double kSideGap = 10;
constexpr double kSummaryHeight = 90;
// Factors of the screen's centerX, not of the box width: a centerX of 160 gives 52.8, 160 and
// 265.6.
constexpr std::array<double, 3> kColumnCentres = {0.33, 1, 1.66};
// What keeps a column's texts off the box's edges and off the next column.
constexpr double kColumnMargin = 4;

// Draws the text at a smaller size when it is wider than `width`, so that it fits.
void fitWidth(engine::Text& text, double width) {
    const double natural = text.contentSize().width;
    if (natural <= width) return;
    engine::TextStyle style = text.style();
    // Width is taken to grow in proportion to the size: 18 points measuring 120 for a width of 90
    // become 13.5. The return above keeps a short text from being enlarged.
    style.size *= width / natural;
    text.setStyle(style);
}

// This pair lets fieldsIn treat both record types alike: an engine::Json passes through by
// reference, while a json::Value is converted to a new one.
const engine::Json& asJson(const engine::Json& value) { return value; }
engine::Json asJson(const json::Value& value) { return value.toJson(); }

// A key whose value reads as null is left out rather than stored as null, so the result may be an
// empty object. The reference in the loop also keeps a temporary from json::field alive until its
// value has been stored.
template <class Record>
engine::Json fieldsIn(const Record& record, std::initializer_list<const char*> keys) {
    engine::Json fields = engine::Json::object();
    for (const char* key : keys)
        if (const auto& value = json::field(record, key); !value.is_null()) fields[key] = asJson(value);
    return fields;
}
}  // namespace

void backToIncomeTab(App& app) {
    goTo(app, "view.home", Move::Back, {{"scenes", "invite"}, {"page", "commissionlist"}});
}

double drawFrame(App& app, engine::Group& screen, const std::string& title, std::function<void()> onBack) {
    const MyApp& my = app.myapp;
    // Placed by its centre, so no anchors are set; it goes in before the bar, which must lie over
    // it.
    auto background = engine::newRect(screen, my.centerX, my.centerY, my.width, my.height);
    background->fill = theme::kPageGreyBlue;
    auto bar = newNavigationBar(app, {.title = title});
    screen.insert(bar);
    addBackControl(app, *bar, std::move(onBack));
    return bar->y + navigationBarHeight(app);
}

std::string baht(const std::string& amount) { return amount + "  บาท"; }

json::Value summaryOf(const Reply& reply) {
    std::vector<json::Value> records = replyRecords(reply);
    // Without records this gives an empty object, not null, so a caller can read fields from it
    // without a check of its own. Otherwise the last element is moved out, as the vector ends here
    // anyway.
    return records.empty() ? json::Value::from(engine::Json::object()) : std::move(records.back());
}

std::vector<json::Value> recordsIn(const json::Value& record, const char* key) {
    std::vector<json::Value> records;
    // The element is taken by value, so it can be moved into the result.
    for (json::Value element : json::field(record, key))
        if (element.is_object()) records.push_back(std::move(element));
    return records;
}

engine::Json fieldsOf(const json::Value& record, std::initializer_list<const char*> keys) {
    return fieldsIn(record, keys);
}

engine::Json fieldsOf(const engine::Json& record, std::initializer_list<const char*> keys) {
    return fieldsIn(record, keys);
}

void showListReply(App& app, engine::Group& group, const Reply& reply, const NoData& noData,
                   const std::function<void()>& draw) {
    // draw runs at most once, before this function returns, and only for "0000"; what it captures
    // by reference need not outlive the call.
    if (hasCode(reply, "0000")) {
        draw();
    } else if (hasCode(reply, "0010")) {
        if (noData.panel) {
            // The panel goes in before the message so that the text lies over it. A bottom above
            // the top gives a height of 0, not a negative one. The message stays at the screen's
            // centre wherever the panel is.
            auto panel = engine::newRect(group, kSideGap, noData.top, app.myapp.width - 2 * kSideGap,
                                         std::max(0.0, noData.bottom - noData.top));
            panel->anchorX = panel->anchorY = 0;
            panel->fill = engine::Color::white();
        }
        showFaintMessage(app, group, json::returnMessage(reply), noData.fontSize);
    } else {
        showServiceFailure(app, reply, "แจ้งเตือน", "OK");
    }
}

void drawSummaryBox(App& app, engine::Group& group, double top) {
    auto box = engine::newRect(group, kSideGap, top, app.myapp.width - 2 * kSideGap, kSummaryHeight);
    box->anchorX = box->anchorY = 0;
    box->fill = engine::Color::white();
}

void fillSummaryBox(App& app, engine::Group& group, double top, const std::array<SummaryColumn, 3>& columns) {
    const double boxLeft = kSideGap, boxRight = app.myapp.width - kSideGap;
    // On a screen 320 wide the box runs from 10 to 310, and each column's text may take 300 / 3 -
    // 4 = 96.
    const double columnWidth = (boxRight - boxLeft) / 3 - kColumnMargin;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The x of 0 is provisional: the final place depends on the widths, known only once both
        // texts have been fitted.
        auto title = engine::newText(group, columns[i].title, 0, top + 30, {engine::Font::system(), 14});
        title->color = kRowGrey;
        auto value = engine::newText(group, columns[i].value, 0, top + 60, {engine::Font::systemBold(), 18});
        fitWidth(*title, columnWidth);
        fitWidth(*value, columnWidth);
        // The outer columns sit off their thirds' centres; they come in as far as their texts
        // need to stay inside the box.
        const double half = std::max(title->contentSize().width, value->contentSize().width) / 2;
        // With a screen 320 wide and a text 96 wide, half is 48: the first column moves from 52.8
        // to 62 and the last from 265.6 to 258. Fitting the texts first also keeps the lower bound
        // below the upper one, which std::clamp requires.
        const double x = std::clamp(app.myapp.centerX * kColumnCentres[i], boxLeft + kColumnMargin + half,
                                    boxRight - kColumnMargin - half);
        // Title and value share one x, set by the wider of the two, so they stay centred on each
        // other.
        title->x = value->x = x;
    }
}

std::shared_ptr<engine::Text> newTopRightText(engine::Group& group, std::string text, double x, double y,
                                              engine::TextStyle style, engine::Color color) {
    auto label = newTopLeftText(group, std::move(text), x, y, std::move(style), color);
    // Only the horizontal anchor changes: x becomes the right edge, while y remains the top edge
    // set by newTopLeftText.
    label->anchorX = 1;
    return label;
}

void addChevron(engine::Group& row, double width, double height) {
    auto chevron = engine::newText(row, ">", width - kSideGap, height / 2, {engine::Font::system(), 18});
    chevron->anchorX = 1;
    chevron->color = kRowGrey;
}

engine::TableView newInsetTable(App& app, engine::Group& screen, double top,
                                std::function<void(engine::Group& row, const engine::TableRow& info)> onRowRender,
                                std::function<void(const engine::TableRow& row)> onRowTap) {
    const MyApp& my = app.myapp;
    // For a screen 480 high and a top of 150 the height is 480 - 10 - 150 = 320, ending at 470; a
    // top too far down gives 0. Both callbacks are moved into the table's own, so whatever they
    // capture must stay valid for as long as the table can call them.
    return engine::newTableView(
        app.engine, screen,
        {.left = kSideGap,
         .top = top,
         .width = my.width - 2 * kSideGap,
         .height = std::max(0.0, my.height - kSideGap - top),
         .onRowRender = [render = std::move(onRowRender)](const std::shared_ptr<engine::Group>& row,
                                                          const engine::TableRow& info) { render(*row, info); },
         .onRowTouch =
             [tap = std::move(onRowTap)](const engine::TableRow& info, engine::TouchPhase phase) {
                 // Only the end of a touch counts as a tap. The test of tap matters because
                 // onRowTap may be left out, and calling an empty std::function throws.
                 if (tap && phase == engine::TouchPhase::Ended) tap(info);
             }});
}

}  // namespace orvani::income

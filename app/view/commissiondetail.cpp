#include "commissiondetail.h"

#include "app/app.h"
#include "app/json_read.h"
#include "app/lib_util/avatar.h"
#include "app/theme.h"
#include "engine/widgets/table_view.h"
#include "income_kit.h"
#include "list_kit.h"
#include "screen.h"

#include <algorithm>
#include <vector>

namespace orvani {

namespace {

constexpr double kRequestDelayMs = 500;
constexpr double kHeaderHeight = 40;
constexpr double kSaleHeight = 70;
constexpr double kAvatarSize = 60;
constexpr double kAvatarScale = 0.75;
// 10 + 60 * 0.75 + 10 = 65: the margin, the avatar at its drawn size and a gap.
constexpr double kTextLeft = 10 + kAvatarSize * kAvatarScale + 10;
constexpr double kClockSize = 15;
constexpr double kNameToTime = 2;
constexpr engine::Color kHeaderGrey = engine::Color::rgb255(221, 224, 229);

// A row of the list: a day's header, or one of that day's transactions.
struct DetailRow {
    // Decides which fields count: a header uses only date, a sale only the four texts below.
    bool header = false;
    std::string date;
    std::string shopName, time, amount, commission;
};

// Flattens the nested reply in its own order. A day with two sales gives three rows, the header
// and then the sales; a day without sales still gives its header.
std::vector<DetailRow> rowsOf(const Reply& reply) {
    std::vector<DetailRow> rows;
    for (const json::Value& day : replyRecords(reply)) {
        rows.push_back({.header = true, .date = json::text(day, "date")});
        for (const json::Value& sale : income::recordsIn(day, "transaction"))
            rows.push_back({.shopName = json::text(sale, "shopName"),
                            .time = json::text(sale, "time"),
                            .amount = json::text(sale, "amount"),
                            .commission = json::text(sale, "commission")});
    }
    return rows;
}

void drawHeader(engine::Group& row, const engine::TableRow& info, const DetailRow& day) {
    auto date = newTopLeftText(row, day.date, 10, info.height / 2, {engine::Font::systemBold(), 15}, kRowGrey);
    // Moves the anchor to the middle of the text, so that y = height / 2 centres the date in the
    // row.
    date->anchorY = 0.5;
}

void drawSale(App& app, engine::Group& row, const engine::TableRow& info, const DetailRow& sale) {
    auto avatar =
        lib_util::createAvatar(app.engine, "shop-icon.png", "shop-icon.png", 10 + kAvatarSize * kAvatarScale / 2,
                               info.height / 2, kAvatarSize, kAvatarSize, "shop");
    avatar->xScale = avatar->yScale = kAvatarScale;
    row.insert(avatar);

    const double right = info.width - 10;
    auto paid = income::newTopRightText(row, income::baht("ชำระ " + sale.amount), right, 14,
                                        {engine::Font::system(), 13}, theme::kDarkGrey);
    auto earned = income::newTopRightText(row, income::baht("คอมมิชชั่น  " + sale.commission), right, 36,
                                          {engine::Font::system(), 13}, income::kGreen);
    // The name takes the room the amounts leave, in two lines at the most, so that the time
    // always has its line under it.
    const double amountsWidth = std::max(paid->contentSize().width, earned->contentSize().width);
    const double nameWidth = std::max(40.0, right - amountsWidth - 8 - kTextLeft);
    auto name = newTopLeftText(row, sale.shopName, kTextLeft, 0,
                               {engine::Font::systemBold(), 14, nameWidth, engine::Align::Left, 2}, engine::Color::black());
    auto clock = engine::newImage(row, app.platform.pathFor("assets/clock_icon.png", engine::Folder::Package),
                                  kClockSize, kClockSize);
    clock->anchorX = clock->anchorY = 0;
    clock->x = kTextLeft;
    auto time = newTopLeftText(row, sale.time, kTextLeft + kClockSize + 4, 0, {engine::Font::system(), 12}, kRowGrey);
    // The name and the time under it stand in the middle of the row, as the amounts do: a name
    // of two lines in a tall font would otherwise push the time onto the row's edge.
    const double nameHeight = name->contentSize().height;
    const double timeLine = std::max(kClockSize, time->contentSize().height);
    name->y = (info.height - (nameHeight + kNameToTime + timeLine)) / 2;
    clock->y = time->y = name->y + nameHeight + kNameToTime;
}

// What one visit holds; the timer and the reply keep it weakly.
struct Visit {
    engine::Weak<engine::Group> screen;
    engine::TableView table;
    std::weak_ptr<std::vector<DetailRow>> rows;
    engine::Json request;
    bool waiting = false;  // the activity indicator is up for this visit's request
};

// Gives the visit only while both it and its screen exist; callers must test for null.
std::shared_ptr<Visit> live(const std::weak_ptr<Visit>& visit) {
    auto locked = visit.lock();
    return locked && !locked->screen.expired() ? locked : nullptr;
}

// The rows are replaced before the first insertRow, because the renderer looks them up by the
// table's index. One table row is added for each entry and in the same order, or the two would no
// longer match.
void fillTable(const Visit& visit, const Reply& reply) {
    auto rows = visit.rows.lock();
    if (!rows) return;
    *rows = rowsOf(reply);
    for (const DetailRow& row : *rows)
        visit.table.insertRow(row.header ? engine::TableRowSpec{.height = kHeaderHeight, .color = kHeaderGrey}
                                         : engine::TableRowSpec{.height = kSaleHeight,
                                                                .color = engine::Color::white(),
                                                                .lineColor = engine::Color::black(0.1)});
}

// Runs from the timer. If the agent left during the delay, no request is sent and the indicator is
// not touched.
void send(App& app, const std::weak_ptr<Visit>& weakVisit) {
    auto visit = live(weakVisit);
    if (!visit) return;
    // Tells left() that the indicator is up and has to be taken down if the agent leaves before
    // the reply.
    visit->waiting = true;
    app.platform.setActivityIndicator(true);
    app.api->commissiondetail(visit->request, [&app, weakVisit](const Reply& reply) {
        // Once the visit is over its indicator was taken down when the agent left.
        auto visit = live(weakVisit);
        // Holds the screen for the rest of the handler, so it cannot vanish while the reply is
        // being shown.
        auto screen = visit ? visit->screen.lock() : nullptr;
        if (!screen) return;
        visit->waiting = false;
        app.platform.setActivityIndicator(false);
        income::showListReply(app, *screen, reply, {.fontSize = 16}, [&] { fillTable(*visit, reply); });
    });
}

class CommissionDetail : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override {
        engine::Group& g = content();
        const double top =
            income::drawFrame(app, g, json::text(params, "periodName"), [&app = app] { income::backToIncomeTab(app); });
        auto rows = std::make_shared<std::vector<DetailRow>>();
        visit_ = std::make_shared<Visit>();
        visit_->screen = weakContent();
        visit_->rows = rows;
        visit_->request = app.api->withMember(income::fieldsOf(params, {"period"}));
        visit_->table = income::newInsetTable(
            app, g, top + 10, [&app = app, rows](engine::Group& row, const engine::TableRow& info) {
                // at() checks the index and throws if the table asks for a row that the list does
                // not hold.
                const DetailRow& shown = rows->at(info.index);
                shown.header ? drawHeader(row, info, shown) : drawSale(app, row, info, shown);
            });
        // The timer gets a weak pointer, so a pending request does not prolong the visit.
        app.engine.timers().after(kRequestDelayMs, contentPtr(),
                                  [&app = app, visit = std::weak_ptr(visit_)] { send(app, visit); });
    }

    // Needs the visit that build() made. The waiting flag keeps it from switching off the
    // indicator when this visit has no request under way.
    void left() override {
        if (visit_->waiting) app.platform.setActivityIndicator(false);
        // Drops the lasting owner of the visit, after which live() gives null to a pending timer
        // or reply.
        visit_.reset();
    }

    std::shared_ptr<Visit> visit_;
};

}  // namespace

std::unique_ptr<engine::Scene> makeCommissionDetail(App& app) { return std::make_unique<CommissionDetail>(app); }

}  // namespace orvani

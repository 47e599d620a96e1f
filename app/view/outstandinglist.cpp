#include "outstandinglist.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "app/lib_util/avatar.h"
#include "engine/widgets/table_view.h"
#include "income_kit.h"
#include "list_kit.h"
#include "screen.h"

#include <algorithm>
#include <vector>

namespace orvani {

namespace {

constexpr double kSummaryHeight = 90;
constexpr double kRowHeight = 120;
constexpr double kAvatarSize = 100;
constexpr double kAvatarScale = 0.75;
// Works out to 10 + 100 * 0.75 + 10 = 95: margin, scaled avatar, margin.
constexpr double kTextLeft = 10 + kAvatarSize * kAvatarScale + 10;
constexpr double kLineHeight = 20;

struct OwingShop {
    engine::Json target;  // what the shop's detail is entered with
    std::string shopName, shopPict, shopPictUrl, amount, commission, mobile;
};

// The initialiser follows the member order of OwingShop. As six of the members are strings, a
// swapped pair would still compile and show the wrong text.
OwingShop owingShopOf(const json::Value& record) {
    return {income::fieldsOf(record, {"shopId", "shopName"}),
            json::text(record, "shopName"),
            json::text(record, "shopPict"),
            json::text(record, "shopPictUrl"),
            json::text(record, "amount"),
            json::text(record, "commission"),
            json::text(record, "mobile")};
}

void drawShop(App& app, engine::Group& row, const engine::TableRow& info, const OwingShop& shop) {
    auto avatar = lib_util::createAvatar(app.engine, shop.shopPictUrl, shop.shopPict,
                                         10 + kAvatarSize * kAvatarScale / 2, info.height / 2);
    avatar->xScale = avatar->yScale = kAvatarScale;
    row.insert(avatar);

    // A name long enough to push its lines out of the row is cut at the row's edge, with them.
    // Only such a row clips its texts: a clipping window inside the list would make a scrolling
    // frame paint the texts under it again wherever the list's own window cuts it, where it
    // could otherwise move the pixels already drawn.
    auto texts = engine::newGroup(row);
    auto name = newTopLeftText(*texts, shop.shopName, kTextLeft, 12, {engine::Font::systemBold(), 16, info.width - 130},
                               engine::Color::black());
    double y = 12 + name->contentSize().height + 6;
    double bottom = y;
    for (std::string line : {income::baht("ค้างจ่ายรวม  " + shop.amount), income::baht("คิดเป็นค่าคอมฯ  " + shop.commission),
                             "เบอร์ติดต่อ : " + shop.mobile}) {
        auto text = newTopLeftText(*texts, std::move(line), kTextLeft, y, {engine::Font::system(), 14}, kRowGrey);
        bottom = y + text->contentSize().height;
        y += kLineHeight;
    }
    if (bottom > info.height) texts->clip = engine::Bounds{0, 0, info.width, info.height};
    income::addChevron(row, info.width, info.height);
}

void drawList(App& app, engine::Group& screen, double top, const Reply& reply) {
    const json::Value summary = income::summaryOf(reply);
    income::fillSummaryBox(app, screen, top,
                           {{{"จำนวนร้านค้า", json::text(summary, "totalQuantity")},
                             {"จำนวนเงิน", json::text(summary, "totalAmount")},
                             {"คิดเป็นค่าคอมฯ", json::text(summary, "totalCommission")}}});

    // Both table callbacks hold this pointer, so the shops live as long as the callbacks do. The
    // vector is complete before the first row is inserted, and row i stands for element i.
    auto shops = std::make_shared<std::vector<OwingShop>>();
    for (const json::Value& record : income::recordsIn(summary, "shoplist")) shops->push_back(owingShopOf(record));

    const engine::TableView table = income::newInsetTable(
        app, screen, top + kSummaryHeight + 10,
        [&app, shops](engine::Group& row, const engine::TableRow& info) {
            drawShop(app, row, info, shops->at(info.index));
        },
        [&app, shops](const engine::TableRow& info) {
            goTo(app, "view.outstandingdetail", Move::Forward, shops->at(info.index).target);
        });
    for (size_t i = 0; i < shops->size(); ++i)
        table.insertRow(
            {.height = kRowHeight, .color = engine::Color::white(), .lineColor = engine::Color::black(0.1)});
}

class OutstandingList : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json&) override {
        engine::Group& g = content();
        const double top = income::drawFrame(app, g, "ร้านค้าค้างจ่าย", [&app = app] { income::backToIncomeTab(app); });
        // Drawn before the request so that the box is there while waiting; drawList must use the
        // same top for the texts to land in it.
        income::drawSummaryBox(app, g, top);
        // The reply may come after the agent has left; the weak handle makes that harmless.
        app.api->outstandinglist(
            app.api->withMember(engine::Json::object()), [&app = app, screen = weakContent(), top](const Reply& reply) {
                auto group = screen.lock();
                if (!group) return;
                // The inner lambda refers to group, top and reply by reference, so it has to run
                // before this handler returns.
                income::showListReply(app, *group, reply,
                                      {.fontSize = 18, .panel = true, .top = top, .bottom = app.myapp.height - 10},
                                      [&] { drawList(app, *group, top, reply); });
            });
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeOutstandingList(App& app) { return std::make_unique<OutstandingList>(app); }

}  // namespace orvani

/*
 * Shows the invoices of the shop whose shopId and shopName come in as scene parameters. The frame
 * and an empty table are set up at once, then the request goes out, and its reply fills a shared
 * vector and adds one table row per record. The table's render callback reads that vector by row
 * index, so vector and rows must grow in step.
 */
#include "outstandingdetail.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "engine/widgets/table_view.h"
#include "income_kit.h"
#include "list_kit.h"
#include "screen.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvani {

namespace {

constexpr double kRowHeight = 90;

struct Invoice {
    std::string invoiceCode, period, amount;
};

// The three lines sit at fixed heights of 12, 38 and 60, which have to stay within kRowHeight.
void drawInvoice(engine::Group& row, const Invoice& invoice) {
    newTopLeftText(row, "เลขที่ " + invoice.invoiceCode, 10, 12, {engine::Font::systemBold(), 16},
                   engine::Color::black());
    newTopLeftText(row, "รอบจ่าย " + invoice.period, 10, 38, {engine::Font::system(), 14}, kRowGrey);
    newTopLeftText(row, income::baht("ยอดค้างชำระ  " + invoice.amount), 10, 60, {engine::Font::system(), 14},
                   income::kRed);
}

class OutstandingDetail : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override {
        engine::Group& g = content();
        const double top = income::drawFrame(app, g, json::text(params, "shopName"),
                                             [&app = app] { goTo(app, "view.outstandinglist", Move::Back); });
        // Shared because rows are drawn after build has returned. The render callback holds the
        // owning copy, and the request callback just a weak one, so a slow reply does not keep the
        // data alive.
        auto invoices = std::make_shared<std::vector<Invoice>>();
        const engine::TableView table =
            income::newInsetTable(app, g, top + 10, [invoices](engine::Group& row, const engine::TableRow& info) {
                drawInvoice(row, invoices->at(info.index));
            });

        engine::Json request = {{"shopid", json::field(params, "shopId")}};
        // The reply may come after the agent has left; the weak handles make that harmless.
        app.api->outstandingbyshop(
            app.api->withMember(std::move(request)),
            [&app = app, screen = weakContent(), top, table, rows = std::weak_ptr(invoices)](const Reply& reply) {
                auto group = screen.lock();
                auto invoices = rows.lock();
                if (!group || !invoices) return;
                // The lambda captures locals by reference, so it is only valid while this reply
                // handler is running.
                income::showListReply(
                    app, *group, reply, {.fontSize = 18, .panel = true, .top = top, .bottom = app.myapp.height - 10},
                    [&] {
                        for (const json::Value& record : replyRecords(reply)) {
                            // Stored before insertRow, so that the row's index already exists when
                            // the row is drawn; at() throws for an index that is not there.
                            invoices->push_back({json::text(record, "invoiceCode"), json::text(record, "period"),
                                                 json::text(record, "amount")});
                            table.insertRow({.height = kRowHeight,
                                             .color = engine::Color::white(),
                                             .lineColor = engine::Color::black(0.1)});
                        }
                    });
            });
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makeOutstandingDetail(App& app) { return std::make_unique<OutstandingDetail>(app); }

}  // namespace orvani

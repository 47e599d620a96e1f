/*
 * Draws one payment purely from the scene parameters, without a request of its own. build walks
 * the kLines table from top to bottom and puts a label at the left and the matching parameter at
 * the right. The back control carries commissionValue to the payment list, which needs it again to
 * work out its summary.
 */
#include "paymentdetail.h"

#include "app/app.h"
#include "app/class/ui.h"
#include "app/json_read.h"
#include "income_kit.h"
#include "list_kit.h"
#include "screen.h"

#include <array>

namespace orvani {

namespace {

// Six lines with a gap of 40 have their centres from 25 to 225 inside the panel, which leaves 25
// below the last. A seventh line would need a taller panel.
constexpr double kPanelHeight = 250;
constexpr double kLineGap = 40;

// One row of the panel. field is the key looked up in the parameters, so it must match a key that
// the payment list puts into its target.
struct Line {
    const char* label;
    const char* field;
    bool withUnit;
    engine::Color color;
    double fontSize;
};

// The rates live only in the labels: the service sends every amount, the app works none out.
constexpr std::array<Line, 6> kLines = {{
    {"รอบจ่ายเดือน ", "paymentPeriod", false, kRowGrey, 16},
    {"เลขที่จ่าย ", "paymentCode", false, kRowGrey, 16},
    {"รายได้ ", "paymentAmount", true, kRowGrey, 16},
    {"หักภาษีมูลค่าเพิ่ม (7%)", "paymentVat", true, income::kRed, 16},
    {"หักภาษี ณ ที่จ่าย (3%) ", "paymentTax", true, income::kRed, 16},
    {"รายได้สุทธิ ", "paymentNet", true, income::kGreen, 18},
}};

class PaymentDetail : public Screen {
public:
    using Screen::Screen;

private:
    void build(const engine::Json& params) override {
        const MyApp& my = app.myapp;
        engine::Group& g = content();
        // The list is rebuilt from the commission that it was entered with.
        const double top = income::drawFrame(app, g, "รายละเอียดการจ่าย", [&app = app, params] {
            goTo(app, "view.paymentlist", Move::Back, income::fieldsOf(params, {"commissionValue"}));
        });
        auto panel = engine::newRect(g, 10, top + 10, my.width - 20, kPanelHeight);
        panel->anchorX = panel->anchorY = 0;
        panel->fill = engine::Color::white();
        panel->cornerRadius = 8;

        // A copy, so that lowering the alpha does not touch the shared row colour used for the
        // values.
        engine::Color labelGrey = kRowGrey;
        labelGrey.a = 0.8;
        double y = top + 10 + 25;
        for (const Line& line : kLines) {
            newTopLeftText(g, line.label, 20, y, {engine::Font::system(), 16}, labelGrey)->anchorY = 0.5;
            const std::string value = json::text(params, line.field);
            income::newTopRightText(g, line.withUnit ? value + " บาท" : value, my.width - 20, y,
                                    {engine::Font::systemBold(), line.fontSize}, line.color)
                ->anchorY = 0.5;
            y += kLineGap;
        }
    }
};

}  // namespace

std::unique_ptr<engine::Scene> makePaymentDetail(App& app) { return std::make_unique<PaymentDetail>(app); }

}  // namespace orvani

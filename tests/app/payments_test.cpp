#include "income_replies.h"

using engine::Color;
using engine::Effect;
using engine::Json;
using fake::ScriptedReply;
using testkit::SceneChange;
using testkit::TabBarOf;

namespace {

struct Payments : income::OnHome {
    // Together 1,750.50, which leaves 1,249.50 of the 3,000.00 that openList passes by default.
    Json twoPayments() {
        return income::success({income::payment("กุมภาพันธ์ 2567", "PAY-6702-0007", "1,500.00"),
                                income::payment("มกราคม 2567", "PAY-6701-0004", "250.50")});
    }
    // The commission is a parameter and not part of the reply, so a test can vary the two
    // separately.
    void openList(const ScriptedReply& reply, Json params = {{"scenes", "home"}, {"commissionValue", "3000.00"}}) {
        enter("view.paymentlist", std::move(params), "paymentlist", reply);
    }
    // The three summary values, left to right: each the 18-point text right under its title.
    std::vector<std::string> summary() {
        std::vector<std::string> values;
        for (const char* title : {"ค่าคอมฯ ทั้งหมด", "ได้รับแล้ว", "ได้รับรอบถัดไป"}) values.push_back(valueUnder(title));
        return values;
    }
    // Finds a value by its place, because the same figure may stand in more than one column. The
    // bracketed results make a missing title or value appear as a readable mismatch in the
    // comparison and not as a null access.
    std::string valueUnder(const char* title) {
        if (!h.shows(title)) return "(no title)";
        const auto a = h.shownText(title)->contentBounds();
        for (const auto& text : h.allShownTexts())
            for (const auto& candidate : h.shownTexts(text)) {
                const auto b = candidate->contentBounds();
                // A match is bold, shares the title's centre and begins within 20 points below it.
                // The sums of the left and right edges are twice the centres, so they can be
                // compared without halving. The size may be under 18 because long figures are
                // drawn smaller.
                if (candidate->style().font.bold && candidate->style().size <= 18 && std::abs((a.xMin + a.xMax) - (b.xMin + b.xMax)) < 1e-9 &&
                    b.yMin >= a.yMax - 1e-9 && b.yMin < a.yMax + 20)
                    return candidate->text();
            }
        return "(none)";
    }
};

}  // namespace

TEST_F(Payments, TheSecondCardOpensThePaymentsAgainstTheCommissionEarned) {
    followLink(0, "paymentlist", ScriptedReply::json(twoPayments(), 1000));
    EXPECT_EQ(h.scene(), "view.paymentlist");
    EXPECT_TRUE(h.shows("รายการจ่ายคอมฯ"));
    // Unlike the list of owing shops, nothing of the summary can stand here early, since its sums
    // need the reply.
    EXPECT_FALSE(h.shows("ค่าคอมฯ ทั้งหมด")) << "no summary before the reply";

    h.advance(1000);
    // 1,500.00 + 250.50 = 1,750.50 received, and 3,000.00 - 1,750.50 = 1,249.50 still to come.
    EXPECT_EQ(summary(), (std::vector<std::string>{"3,000.00", "1,750.50", "1,249.50"}));
    const auto& my = h.app().myapp;
    // The middle column at the screen's centre, the outer ones near a sixth of the width in
    // from their sides, as far in as their texts need.
    const std::vector<double> centres = {my.centerX * 0.33, my.centerX, my.centerX * 1.66};
    size_t i = 0;
    for (const char* title : {"ค่าคอมฯ ทั้งหมด", "ได้รับแล้ว", "ได้รับรอบถัดไป"}) {
        const auto b = h.shownText(title)->contentBounds();
        const bool middle = i == 1;
        // The outer columns may be up to 10 points off because they move inwards for wide texts;
        // the middle one has no reason to move.
        EXPECT_NEAR((b.xMin + b.xMax) / 2, centres[i], middle ? 1e-9 : 10) << title;
        ++i;
        EXPECT_EQ(h.shownText(title)->style().size, 14);
    }
    expectColumnsInsideTheBox({"ค่าคอมฯ ทั้งหมด", "3,000.00", "ได้รับแล้ว", "1,750.50", "ได้รับรอบถัดไป", "1,249.50"});
    const auto box = shownRects(Color::white()).front();
    EXPECT_NEAR(box.yMin, 84, 1e-9) << "directly under the bar";
    EXPECT_NEAR(box.height(), 90, 1e-9);

    for (const char* heading : {"รอบ", "รายได้รับ"}) {
        auto text = h.shownText(heading);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->color, Color::white());
        EXPECT_TRUE(text->style().font.bold);
        const double middle = (text->contentBounds().yMin + text->contentBounds().yMax) / 2;
        // The box ends at 174, the bar begins at 184, and its middle lies 25 lower, at 209.
        EXPECT_NEAR(middle, 84 + 90 + 10 + 25, 1e-9) << "on the heading bar 10 under the box";
    }
    EXPECT_LT(h.shownText("รอบ")->contentBounds().xMax, h.shownText("รายได้รับ")->contentBounds().xMin);

    EXPECT_EQ(shownStartingWith("เดือน "), (std::vector<std::string>{"เดือน กุมภาพันธ์ 2567", "เดือน มกราคม 2567"}));
    auto first = h.shownText("+ 1,500.00");
    auto second = h.shownText("+ 250.50");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->style().font.bold);
    EXPECT_NEAR(second->contentBounds().yMin - first->contentBounds().yMin, 50, 1e-9) << "rows of 50 points";
    // The amounts are aligned on the right, so figures of different length end at the same edge.
    EXPECT_NEAR(first->contentBounds().xMax, second->contentBounds().xMax, 1e-9);
    // Box, gap and heading bar take 90 + 10 + 50 = 150, which puts the first row at 234 or lower.
    EXPECT_GE(h.shownText("เดือน กุมภาพันธ์ 2567")->contentBounds().yMin, 84 + 150) << "the table 150 under the bar";
    EXPECT_EQ(h.shownTexts(">").size(), 2u);
    EXPECT_FALSE(h.shows("+ 1,500.00  บาท")) << "no unit in the list";
}

TEST_F(Payments, TheSumsFollowTheRules) {
    struct Case {
        Json commissionValue;
        std::vector<Json> amounts;
        std::vector<std::string> shown;
    };
    // Rounding comes last: 1,234,567.891 - 999.995 is 1,233,567.896 and shows as 1,233,567.90,
    // where subtracting the rounded figures would give 1,233,567.89. One unreadable amount makes
    // the whole sum a dash, and the difference with it, even beside a good amount. No payments at
    // all is a real sum of 0.00. A text must be a number to its end, so 12abc is refused, and so
    // are nan and 1e400, which is too large for a double.
    const std::vector<Case> cases = {
        {"3000.00", {"1,500.00", "250.50"}, {"3,000.00", "1,750.50", "1,249.50"}},
        {3000, {1500, "250.50"}, {"3,000.00", "1,750.50", "1,249.50"}},
        {"1000", {"1,500.00"}, {"1,000.00", "1,500.00", "-500.00"}},
        {"3000.00", {}, {"3,000.00", "0.00", "3,000.00"}},
        {"3000.00", {"-250.50"}, {"3,000.00", "-250.50", "3,250.50"}},
        {"3000.00", {"0.10", "0.20"}, {"3,000.00", "0.30", "2,999.70"}},
        {"1,234,567.891", {"999.995"}, {"1,234,567.89", "1,000.00", "1,233,567.90"}},
        {"1,750.50", {"1,500.00", "250.50"}, {"1,750.50", "1,750.50", "0.00"}},
        {"3000.00", {""}, {"3,000.00", "-", "-"}},
        {"3000.00", {"1,500.00", "abc"}, {"3,000.00", "-", "-"}},
        {"3000.00", {"nan"}, {"3,000.00", "-", "-"}},
        {"3000.00", {"1,500.00 บาท"}, {"3,000.00", "-", "-"}},
        {"12abc", {"1e400"}, {"-", "-", "-"}},
        {"3000.00", {Json()}, {"3,000.00", "-", "-"}},
        {"", {"1,500.00"}, {"-", "1,500.00", "-"}},
        {"ไม่ทราบ", {"1,500.00"}, {"-", "1,500.00", "-"}},
        {Json(), {"1,500.00"}, {"-", "1,500.00", "-"}},
    };
    for (const Case& c : cases) {
        Json records = Json::array();
        for (const Json& amount : c.amounts) records.push_back(income::payment("มีนาคม 2567", "PAY-1", amount));
        Json params = {{"scenes", "home"}};
        // A null case leaves the key out, as when the list is opened with no commission known.
        if (!c.commissionValue.is_null()) params["commissionValue"] = c.commissionValue;
        openList(ScriptedReply::json(income::success(records)), params);
        EXPECT_EQ(summary(), c.shown) << c.commissionValue.dump() << " " << Json(c.amounts).dump();
        // The rows do not depend on the sums: a payment is listed even when its amount cannot be
        // read.
        EXPECT_EQ(shownStartingWith("เดือน ").size(), c.amounts.size());
        for (const Json& amount : c.amounts) {
            // Works out the raw form: a text as it is, null as empty, and a number as JSON writes
            // it, so 1500 gives 1500 while the summary shows it as 1,500.00.
            const std::string sent = amount.is_string() ? amount.get<std::string>()
                                     : amount.is_null() ? ""
                                                        : amount.dump();
            EXPECT_TRUE(h.shows("+ " + sent)) << "the row shows the amount as sent: " << amount.dump();
        }
        EXPECT_TRUE(h.platform().alerts().empty());
    }
}

TEST_F(Payments, FiguresOfBillionsStayInsideTheirColumns) {
    openList(ScriptedReply::json(income::success({income::payment("มีนาคม 2567", "PAY-1", "1,250.25")})),
             {{"commissionValue", "9,876,543,210.99"}});
    // 9,876,543,210.99 - 1,250.25 = 9,876,541,960.74, so the cents must survive at this size.
    EXPECT_EQ(summary(), (std::vector<std::string>{"9,876,543,210.99", "1,250.25", "9,876,541,960.74"}));
    expectColumnsInsideTheBox({"ค่าคอมฯ ทั้งหมด", "9,876,543,210.99", "ได้รับแล้ว", "1,250.25", "ได้รับรอบถัดไป",
                               "9,876,541,960.74"});
    EXPECT_LT(h.shownText("9,876,543,210.99")->style().size, 18) << "drawn smaller to fit";
    // Each value is fitted on its own; a short one keeps its full size beside a shrunken one.
    EXPECT_EQ(h.shownText("1,250.25")->style().size, 18);
}

TEST_F(Payments, ARowOpensItsDetailAndTheCommissionTravelsThereAndBack) {
    // Answers the second fetch, which happens when the detail leads back to the list.
    h.platform().replyAlways("paymentlist", ScriptedReply::json(twoPayments()));
    openList(ScriptedReply::json(twoPayments()), {{"scenes", "home"}, {"commissionValue", 3000}});
    h.tap(*h.shownText("+ 250.50"));
    // The row hands over its complete record with the commission added, so the detail needs no
    // request of its own. The commission was given as a number and must stay one.
    Json expected = income::payment("มกราคม 2567", "PAY-6701-0004", "250.50");
    expected["commissionValue"] = 3000;
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.paymentdetail", expected, Effect::SlideLeft, 200}));
    settle();
    EXPECT_TRUE(h.shows("รายละเอียดการจ่าย"));

    struct Line {
        std::string label, value;
        Color colour;
        double size;
    };
    const Color grey = Color::rgb255(128, 128, 128), red = Color::rgb255(0xFC, 0x12, 0x12),
                green = Color::rgb255(0x00, 0xA7, 0x14);
    // The deductions and the net figure are shown as the record has them: 250.50 less 70.00 and
    // 30.00 would not be 900.00, so nothing here is calculated from the income.
    const std::vector<Line> lines = {
        {"รอบจ่ายเดือน ", "มกราคม 2567", grey, 16},     {"เลขที่จ่าย ", "PAY-6701-0004", grey, 16},
        {"รายได้ ", "250.50 บาท", grey, 16},           {"หักภาษีมูลค่าเพิ่ม (7%)", "70.00 บาท", red, 16},
        {"หักภาษี ณ ที่จ่าย (3%) ", "30.00 บาท", red, 16}, {"รายได้สุทธิ ", "900.00 บาท", green, 18}};
    double above = 84;
    // Negative until the first value has been seen; from then on each right edge is compared with
    // the one before.
    double valueEdge = -1;
    for (const Line& line : lines) {
        auto label = h.shownText(line.label);
        auto value = h.shownText(line.value);
        ASSERT_TRUE(label && value) << line.label;
        EXPECT_GT(label->contentBounds().yMin, above) << line.label << ": the lines in order";
        EXPECT_EQ(label->style().size, 16);
        // The labels have the same grey as the plain values, but at 0.8 opacity.
        EXPECT_EQ(label->color, Color::rgb255(128, 128, 128, 0.8));
        EXPECT_LT(label->contentBounds().xMax, value->contentBounds().xMin);
        EXPECT_TRUE(value->style().font.bold);
        EXPECT_EQ(value->style().size, line.size);
        EXPECT_EQ(value->color, line.colour) << line.label;
        if (valueEdge >= 0) {
            EXPECT_NEAR(value->contentBounds().xMax, valueEdge, 1e-9) << "one right edge";
        }
        valueEdge = value->contentBounds().xMax;
        above = label->contentBounds().yMin;
    }
    EXPECT_FALSE(h.shows("930.00 บาท")) << "the non-VAT amount is not shown";
    EXPECT_FALSE(h.shows("05/03/2567 10:30"));
    const auto panel = shownRects(Color::white());
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_NEAR(panel[0].height(), 250, 1e-9);
    EXPECT_NEAR(panel[0].width(), h.app().myapp.width - 20, 1e-9);

    h.tapAt(30, 40);
    // Just the commission goes back, not the payment's other fields.
    EXPECT_EQ(h.lastSceneChange(),
              (SceneChange{"view.paymentlist", {{"commissionValue", 3000}}, Effect::SlideRight, 200}));
    settle();
    EXPECT_EQ(h.platform().requestsTo("paymentlist").size(), 2u) << "the list is fetched again";
    // The reply has no commission in it, so these figures prove that the value came back with the
    // scene change.
    EXPECT_EQ(summary(), (std::vector<std::string>{"3,000.00", "1,750.50", "1,249.50"}));

    h.platform().reply("commissionlist", ScriptedReply::json(income::commissionSummary(Json::array())));
    h.tapAt(30, 40);
    EXPECT_EQ(h.lastSceneChange(), income::backToIncomeTab());
    settle();
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_EQ(h.markedTab(TabBarOf::Bottom), 0);
    EXPECT_EQ(h.markedTab(TabBarOf::Recommendation), 2);
}

TEST_F(Payments, TheDetailShowsWhatItWasGivenAndNothingForWhatIsMissing) {
    // Taken before the scene opens, because getting to the home screen may have made requests
    // already.
    const size_t requests = h.platform().requests().size();
    // Opened directly with two fields and no transition, so a short advance is enough to draw it.
    h.app().scenes().gotoScene("view.paymentdetail", {Effect::None, 0, {{"paymentCode", 7}, {"paymentNet", -12.5}}});
    h.advance(20);
    EXPECT_TRUE(h.shows("7"));
    EXPECT_TRUE(h.shows("-12.5 บาท"));
    // Four lines carry the unit and the net has a value, which leaves three with nothing before
    // it. The match is on the whole text, so the net line is not counted.
    EXPECT_EQ(h.shownTexts(" บาท").size(), 3u) << "income, VAT and tax without a value";
    EXPECT_EQ(h.platform().requests().size(), requests) << "the detail calls no operation";
    h.tapAt(30, 40);
    // A missing commission stays missing: the key is left out and not sent as null.
    EXPECT_EQ(h.lastSceneChange(), (SceneChange{"view.paymentlist", {}, Effect::SlideRight, 200}))
        << "no commission to hand back";
}

TEST_F(Payments, NoDataShowsNoSummaryAtAll) {
    openList(ScriptedReply::json(income::noData("ยังไม่มีรายการจ่าย")));
    expectFaintMessage("ยังไม่มีรายการจ่าย", 16);
    // The commission of 3,000.00 was passed in and is still not shown, and no sum of 0.00 appears
    // as it would for a successful reply without payments.
    for (const char* absent : {"ค่าคอมฯ ทั้งหมด", "ได้รับแล้ว", "3,000.00", "0.00", "รอบ", "รายได้รับ"})
        EXPECT_FALSE(h.shows(absent)) << absent;
    const auto panels = shownRects(Color::white());
    // No box lies underneath, because the summary had not been drawn before the reply.
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_NEAR(panels[0].yMin, 84, 1e-9);
    EXPECT_NEAR(panels[0].yMax, h.app().myapp.height - 10, 1e-9);
    EXPECT_TRUE(h.platform().alerts().empty());
}

TEST_F(Payments, FailuresAreOneAlertAndNoSummary) {
    for (const income::Failure& c : income::failures()) {
        const size_t before = h.platform().alerts().size();
        openList(c.reply);
        expectTheAlertOf(c, before);
        // A failure leaves out even the summary's titles, since there are no amounts to set
        // against the commission.
        EXPECT_FALSE(h.shows("ค่าคอมฯ ทั้งหมด"));
        EXPECT_TRUE(shownStartingWith("เดือน ").empty());
    }
}

TEST_F(Payments, AReplyAfterLeavingDoesNothing) {
    // Each round goes back to home, which asks for this every time; no data is enough, as nothing
    // of it is checked.
    h.platform().replyAlways("commissionlist", ScriptedReply::json(income::noData("-")));
    for (const Json& reply : {twoPayments(), income::refusal("x"), income::noData("ยังไม่มีรายการจ่าย")}) {
        openList(ScriptedReply::json(reply, 300));
        h.tapAt(30, 40);
        // 600 is beyond both the reply, due after 300, and the slide back.
        h.advance(600);
        EXPECT_EQ(h.scene(), "view.home");
        EXPECT_TRUE(h.platform().alerts().empty()) << reply.dump();
        EXPECT_FALSE(h.shows("ค่าคอมฯ ทั้งหมด") || h.shows("ยังไม่มีรายการจ่าย")) << reply.dump();
    }
}

TEST_F(Payments, FiveThousandPaymentsCostOnlyTheRowsInViewAndAllCount) {
    Json records = Json::array();
    for (int i = 1; i <= 5000; ++i) records.push_back(income::payment("งวด " + std::to_string(i), "P", "1,000.01"));
    openList(ScriptedReply::json(income::success(records)), {{"commissionValue", "6000000"}});
    // 5000 x 1,000.01 = 5,000,050.00, which leaves 999,950.00 of the 6,000,000.00. The sum has to
    // run over the records and not over the few rows that are built.
    EXPECT_EQ(summary(), (std::vector<std::string>{"6,000,000.00", "5,000,050.00", "999,950.00"}));
    EXPECT_EQ(shownStartingWith("เดือน งวด ").front(), "เดือน งวด 1");
    EXPECT_LE(shownStartingWith("เดือน งวด ").size(), 8u);
    const size_t objects = liveObjects();
    for (int i = 0; i < 20; ++i) {
        // Each drag covers 250 points, or five rows of 50, so the list moves on by about a hundred
        // rows.
        h.drag({160, 500}, {160, 250});
        h.advance(100);
    }
    EXPECT_FALSE(h.shows("เดือน งวด 1"));
    EXPECT_LE(shownStartingWith("เดือน งวด ").size(), 8u);
    // The starting count already includes the visible rows, so a list that kept the rows it had
    // passed would go over the allowance.
    EXPECT_LE(liveObjects(), objects + 30);
}

// A payment row is its light blue at half opacity while the finger is down on it, and acts on
// release.
TEST_F(Payments, ARowIsHalfTransparentWhileTheFingerIsDownOnIt) {
    openList(ScriptedReply::json(twoPayments()));
    const auto label = h.shownText("เดือน กุมภาพันธ์ 2567");
    ASSERT_TRUE(label);
    const auto& row = *label->parent();
    ASSERT_EQ(row.children().front()->kind(), engine::Kind::Rect);
    const auto& background = static_cast<const engine::Rect&>(*row.children().front());
    const Color blue = Color::rgb255(214, 236, 250);
    ASSERT_EQ(background.fill, blue);
    const engine::Bounds b = label->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    const auto finger = [&](engine::TouchPhase phase) {
        h.engine().touch({.phase = phase, .x = x, .y = y, .xStart = x, .yStart = y});
        h.advance(16);
    };
    finger(engine::TouchPhase::Began);
    EXPECT_EQ(background.fill, Color::rgb255(214, 236, 250, 0.5)) << "pressed";
    finger(engine::TouchPhase::Cancelled);
    EXPECT_EQ(background.fill, blue) << "the touch taken away";
    EXPECT_EQ(h.scene(), "view.paymentlist");
    finger(engine::TouchPhase::Began);
    finger(engine::TouchPhase::Ended);
    EXPECT_EQ(h.lastSceneChange()->scene, "view.paymentdetail") << "acts on release";
}

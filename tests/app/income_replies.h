// Replies of the income operations as the service sends them, and what the income screens'
// tests share: the signed-in agent on the home screen, and lookups of the rows on screen.
#pragma once

#include "app/app.h"
#include "engine/query.h"
#include "signed_in.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace income {

inline engine::Json success(engine::Json info) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", std::move(info)}};
}
inline engine::Json noData(const char* message) {
    return {{"returnCode", "0010"}, {"returnMessage", message}, {"returnInfo", engine::Json::array()}};
}
inline engine::Json refusal(const char* message) { return {{"returnCode", "1103"}, {"returnMessage", message}}; }

inline engine::Json period(engine::Json id, engine::Json name, engine::Json total = "300.00",
                           engine::Json pay = "200.00", engine::Json outstanding = "100.00") {
    return {{"period", std::move(id)},
            {"periodName", std::move(name)},
            {"total", std::move(total)},
            {"pay", std::move(pay)},
            {"outstanding", std::move(outstanding)}};
}
inline engine::Json commissionSummary(engine::Json periods, engine::Json totalAll = "4500.00",
                                      engine::Json payAll = "3000.00", engine::Json outstandingAll = "1500.00") {
    return success(engine::Json::array({{{"totalAll", std::move(totalAll)},
                                         {"payAll", std::move(payAll)},
                                         {"outstandingAll", std::move(outstandingAll)},
                                         {"commissionDetail", std::move(periods)}}}));
}

inline engine::Json sale(engine::Json shopName, engine::Json time, engine::Json amount, engine::Json commission) {
    return {{"shopName", std::move(shopName)},
            {"time", std::move(time)},
            {"amount", std::move(amount)},
            {"commission", std::move(commission)}};
}
inline engine::Json day(engine::Json date, engine::Json sales) {
    return {{"date", std::move(date)}, {"transaction", std::move(sales)}};
}

inline engine::Json owingShop(engine::Json id, engine::Json name, engine::Json amount = "1,200.00",
                              engine::Json commission = "60.00", engine::Json mobile = "0861234567") {
    return {{"shopId", std::move(id)},     {"shopName", std::move(name)},
            {"shopPict", "owing.jpg"},     {"shopPictUrl", "https://pictures.test/owing.jpg"},
            {"amount", std::move(amount)}, {"commission", std::move(commission)},
            {"mobile", std::move(mobile)}};
}
inline engine::Json outstandingSummary(engine::Json shops, engine::Json quantity = "2",
                                       engine::Json amount = "3,400.00", engine::Json commission = "170.00") {
    return success(engine::Json::array({{{"totalQuantity", std::move(quantity)},
                                         {"totalAmount", std::move(amount)},
                                         {"totalCommission", std::move(commission)},
                                         {"shoplist", std::move(shops)}}}));
}
inline engine::Json invoice(engine::Json code, engine::Json periodName, engine::Json amount) {
    return {{"invoiceCode", std::move(code)}, {"period", std::move(periodName)}, {"amount", std::move(amount)}};
}

inline engine::Json payment(engine::Json periodName, engine::Json code, engine::Json amount) {
    return {{"paymentPeriod", std::move(periodName)},
            {"paymentCode", std::move(code)},
            {"paymentAmount", std::move(amount)},
            {"paymentVat", "70.00"},
            {"paymentNonVat", "930.00"},
            {"paymentTax", "30.00"},
            {"paymentNet", "900.00"},
            {"paymentUpdatedate", "05/03/2567 10:30"}};
}

// A reply that ends a list's flow in failure, and the message of the one alert that the agent
// then sees: the notice with the reply's message, a general one for a reply that cannot be read
// or gives no message, and after a transport failure only the service client's network alert ("" here).
struct Failure {
    fake::ScriptedReply reply;
    std::string message;
};
inline std::vector<Failure> failures() {
    return {{fake::ScriptedReply::json(refusal("token หมดอายุ")), "token หมดอายุ"},
            {fake::ScriptedReply::json(refusal("")), "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง"},
            {fake::ScriptedReply::text("<html>busy</html>"), "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง"},
            {fake::ScriptedReply::noBody(), "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง"},
            {fake::ScriptedReply::failure(), ""}};
}

// The home screen of a signed-in agent, on the first tab.
struct OnHome : ::testing::Test {
    testkit::AppHarness h{signin::rememberedAgent()};
    void SetUp() override {
        signin::reachHome(h);
        h.engine().scenes().registerScene(kElsewhere, [] { return std::make_unique<engine::Scene>(); });
    }
    // An empty scene, to leave a screen for without starting anything.
    static constexpr const char* kElsewhere = "test.elsewhere";
    void leave() {
        h.app().scenes().gotoScene(kElsewhere, {engine::Effect::None, 0});
        h.advance(50);
    }

    // The income tab, with the reply that its request will get.
    void openIncomeTab(const fake::ScriptedReply& reply) {
        h.platform().reply("commissionlist", reply);
        h.tapText("รายได้");
    }
    // Through the link of the income tab's second card (0) or third (1) to its screen, whose
    // request gets `reply`, to the end of the slide; the request carries the agent and no more.
    void followLink(size_t link, const std::string& operation, const fake::ScriptedReply& reply) {
        openIncomeTab(fake::ScriptedReply::json(commissionSummary(engine::Json::array())));
        h.advance(1);
        h.platform().reply(operation, reply);
        h.tap(*leftToRight("รายละเอียด >").at(link));
        settle();
        EXPECT_FALSE(h.platform().activityIndicatorShown());
        const auto request = h.platform().lastRequestTo(operation);
        ASSERT_TRUE(request);
        EXPECT_EQ(*request->json, (engine::Json{{"memid", 77}, {"token", "tok-123"}}));
    }
    // A screen entered afresh, at once, with the reply its request will get.
    void enter(const std::string& scene, engine::Json params, const std::string& operation,
               const fake::ScriptedReply& reply) {
        if (h.scene() == scene) leave();
        h.platform().reply(operation, reply);
        h.app().scenes().gotoScene(scene, {engine::Effect::None, 0, std::move(params)});
        h.advance(20);
    }
    // The shown texts that start so, top to bottom.
    std::vector<std::string> shownStartingWith(std::string_view start) const {
        std::vector<std::string> found;
        for (const auto& text : h.allShownTexts())
            if (text.rfind(start, 0) == 0) found.push_back(text);
        return found;
    }
    // The shown texts equal to `text`, left to right.
    std::vector<std::shared_ptr<engine::Text>> leftToRight(std::string_view text) const {
        auto found = h.shownTexts(text);
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a->contentBounds().xMin < b->contentBounds().xMin; });
        return found;
    }
    // The summary box's three columns, titles and the values under them, lie whole inside the
    // white box under the bar, 4 points clear of its sides and of one another.
    void expectColumnsInsideTheBox(const std::array<std::string, 6>& titlesAndValues) const {
        const auto& my = h.app().myapp;
        double leftEdge = 10 + 4;
        for (size_t i = 0; i < titlesAndValues.size(); i += 2) {
            auto title = h.shownText(titlesAndValues[i]);
            auto value = h.shownText(titlesAndValues[i + 1]);
            ASSERT_TRUE(title && value) << titlesAndValues[i];
            const auto t = title->contentBounds(), v = value->contentBounds();
            EXPECT_GE(std::min(t.xMin, v.xMin), leftEdge - 1e-9) << titlesAndValues[i];
            EXPECT_NEAR(t.xMin + t.xMax, v.xMin + v.xMax, 1e-9) << "the value centred under its title";
            leftEdge = std::max(t.xMax, v.xMax) + 4;
        }
        EXPECT_LE(leftEdge - 4, my.width - 10 - 4 + 1e-9) << "the last column inside the box";
    }
    // The message as faint text of that size at the centre of the screen.
    void expectFaintMessage(std::string_view message, double size) const {
        auto text = h.shownText(message);
        ASSERT_TRUE(text);
        EXPECT_EQ(text->color, engine::Color::black(0.3));
        EXPECT_EQ(text->style().size, size);
        const auto b = text->contentBounds();
        EXPECT_NEAR((b.xMin + b.xMax) / 2, h.app().myapp.centerX, 1e-9);
        EXPECT_NEAR((b.yMin + b.yMax) / 2, h.app().myapp.centerY, 1e-9);
    }
    // Exactly one alert since `alertsBefore` of them, the one the failure calls for; answered.
    void expectTheAlertOf(const Failure& failure, size_t alertsBefore) {
        ASSERT_EQ(h.platform().alerts().size(), alertsBefore + 1) << failure.message;
        const auto alert = *h.platform().lastAlert();
        if (failure.message.empty()) {
            EXPECT_EQ(alert.message, h.app().dict("network_error"));
        } else {
            EXPECT_EQ(alert.title, "แจ้งเตือน");
            EXPECT_EQ(alert.message, failure.message);
            EXPECT_EQ(alert.buttons, std::vector<std::string>{"OK"});
        }
        h.answerAlert(alert.buttons.front());
    }
    // Every display object on the stage.
    size_t liveObjects() const { return count(h.engine().stage()); }
    // The bounds of the shown rectangles of that fill, in painting order.
    std::vector<engine::Bounds> shownRects(engine::Color fill) const {
        std::vector<engine::Bounds> found;
        collectRects(h.engine().stage(), fill, found);
        return found;
    }
    // Lets the visible part of a scene change run to its end.
    void settle() { h.advance(450); }

private:
    void collectRects(const engine::Group& group, engine::Color fill, std::vector<engine::Bounds>& found) const {
        for (const auto& child : group.children()) {
            if (child->kind() == engine::Kind::Group)
                collectRects(static_cast<const engine::Group&>(*child), fill, found);
            else if (child->kind() == engine::Kind::Rect && static_cast<const engine::Rect&>(*child).fill == fill &&
                     engine::isShown(*child, h.engine().content()))
                found.push_back(child->contentBounds());
        }
    }
    static size_t count(const engine::DisplayObject& object) {
        size_t n = 1;
        if (object.kind() == engine::Kind::Group)
            for (const auto& child : static_cast<const engine::Group&>(object).children()) n += count(*child);
        return n;
    }
};

// What every income screen is checked against: where a move leads, with what, and how.
inline testkit::SceneChange backToIncomeTab() {
    return {"view.home", {{"scenes", "invite"}, {"page", "commissionlist"}}, engine::Effect::SlideRight, 200};
}

}  // namespace income

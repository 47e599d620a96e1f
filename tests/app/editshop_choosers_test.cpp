#include "editshop_fixture.h"

using namespace editshop;

namespace {

// Wraps records in the service's success envelope. The records stay plain Json, so a test can also
// pass an empty array or an object where an array is expected.
Json list(Json records) { return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", std::move(records)}}; }

// Three records, so that the second differs from both the first and the last: a picker that starts
// on the second row gives id 2.
Json categories() {
    return list({{{"catId", 1}, {"cateName", "อาหาร"}}, {{"catId", 2}, {"cateName", "เครื่องดื่ม"}},
                 {{"catId", 3}, {"cateName", "เสื้อผ้า"}}});
}
Json provinces() {
    return list({{{"provinceId", 2}, {"provinceName", "เชียงใหม่"}}, {{"provinceId", 3}, {"provinceName", "ลำพูน"}}});
}
Json subprovinces() {
    return list({{{"subprovinceId", 21}, {"subprovinceName", "เมืองเชียงใหม่"}}, {{"subprovinceId", 22}, {"subprovinceName", "แม่ริม"}}});
}
Json districts() {
    return list({{{"districtId", 211}, {"districtName", "ศรีภูมิ"}}, {{"districtId", 212}, {"districtName", "ช้างม่อย"}}});
}

struct Choosers : Editor {
    // find() also returns texts that are hidden, so being present is not enough; the Done button
    // must be on screen too.
    bool pickerOpen() const { return find("ทำเสร็จ") && shown(*find("ทำเสร็จ")); }
    // Accepts the row the picker starts on. The first 20 ms let an undelayed reply arrive and the
    // picker open, the last 20 let it close. A failed ASSERT leaves only this helper, and the
    // calling test runs on.
    void pickAtOnce() {
        h.advance(20);
        ASSERT_TRUE(pickerOpen());
        h.tap(*text("ทำเสร็จ"));
        h.advance(20);
    }
    // Counts since the harness started, so a test that loops has to compare with a count taken
    // earlier.
    size_t sentTo(std::string_view operation) { return h.platform().requestsTo(operation).size(); }
};

}  // namespace

TEST_F(Choosers, DoneAtOnceTakesTheSecondCategoryAndTheFirstOfTheOthers) {
    openFromMyShops(newShop());
    h.platform().reply("categorylist", ScriptedReply::json(categories()));
    tapOn("เลือกหมวดหมู่");
    EXPECT_EQ(*lastSent("categorylist"), (Json{{"memid", 77}, {"token", "tok-123"}}));
    pickAtOnce();
    EXPECT_EQ(text("เครื่องดื่ม")->alpha, 1);

    h.platform().reply("provincelist", ScriptedReply::json(provinces()));
    tapOn("เลือกจังหวัด");
    pickAtOnce();
    h.platform().reply("subprovincelist", ScriptedReply::json(subprovinces()));
    tapOn("เลือกอำเภอ");
    EXPECT_EQ(lastSent("subprovincelist")->at("provinceid"), 2);
    pickAtOnce();
    h.platform().reply("districtlist", ScriptedReply::json(districts()));
    tapOn("เลือกตำบล");
    EXPECT_EQ(lastSent("districtlist")->at("subprovinceid"), 21);
    pickAtOnce();
    tapDiscount();
    pickAtOnce();

    const Json sent = saveDraft();
    EXPECT_EQ(sent["cateid"], 2);
    EXPECT_EQ(sent["provinceid"], 2);
    EXPECT_EQ(sent["subprovinceid"], 21);
    EXPECT_EQ(sent["districtid"], 211);
    EXPECT_EQ(sent["discount"], "10");
    for (const char* name : {"เชียงใหม่", "เมืองเชียงใหม่", "ศรีภูมิ", "10"}) EXPECT_EQ(text(name)->alpha, 1) << name;
}

TEST_F(Choosers, OfTwoCategoriesWithOneNameTheLaterIsTaken) {
    openFromMyShops(newShop());
    h.platform().reply("categorylist",
                       ScriptedReply::json(list({{{"catId", 1}, {"cateName", "อาหาร"}}, {{"catId", 2}, {"cateName", "ขนม"}},
                                                 {{"catId", 9}, {"cateName", "ขนม"}}})));
    tapOn("เลือกหมวดหมู่");
    pickAtOnce();
    EXPECT_EQ(saveDraft()["cateid"], 9);
}

TEST_F(Choosers, ANewProvinceEmptiesTheSubprovinceAndTheDistrict) {
    openFromMyShops(completeShop());
    h.platform().reply("provincelist", ScriptedReply::json(provinces()));
    tapOn("กรุงเทพมหานคร");
    pickAtOnce();
    EXPECT_EQ(text("เลือกอำเภอ")->alpha, 0.2);
    EXPECT_EQ(text("เลือกตำบล")->alpha, 0.2);

    tapOn("เลือกตำบล");
    EXPECT_EQ(sentTo("districtlist"), 0u) << "no sub-province yet";
    EXPECT_FALSE(pickerOpen());

    h.platform().reply("subprovincelist", ScriptedReply::json(subprovinces()));
    tapOn("เลือกอำเภอ");
    EXPECT_EQ(lastSent("subprovincelist")->at("provinceid"), 2);
    pickAtOnce();
    EXPECT_EQ(text("เลือกตำบล")->alpha, 0.2);
    const Json sent = saveDraft();
    EXPECT_EQ(sent["provinceid"], 2);
    EXPECT_EQ(sent["subprovinceid"], 21);
    EXPECT_EQ(sent["districtid"], "");
}

TEST_F(Choosers, TheAddressChoosersOpenOnlyBelowAChosenPlace) {
    struct Case { Json province, subprovince; size_t subprovinceLists, districtLists; };
    for (const auto& c : {Case{"", "", 0, 0}, Case{0, 0, 0, 0}, Case{"0", "", 0, 0}, Case{"1", "", 1, 0},
                          Case{1, 10, 1, 1}}) {
        h.platform().replyAlways("subprovincelist", ScriptedReply::json(subprovinces()));
        h.platform().replyAlways("districtlist", ScriptedReply::json(districts()));
        openFromMyShops(with(completeShop(), {{"shopProvinceId", c.province}, {"shopSubprovinceId", c.subprovince},
                                              {"subProvinceName", "อำเภอเดิม"}, {"districtName", "ตำบลเดิม"}}));
        const size_t subBefore = sentTo("subprovincelist"), districtBefore = sentTo("districtlist");
        tapOn("ตำบลเดิม");
        if (pickerOpen()) pickAtOnce();
        tapOn("อำเภอเดิม");
        if (pickerOpen()) pickAtOnce();
        EXPECT_EQ(sentTo("subprovincelist") - subBefore, c.subprovinceLists) << c.province << "/" << c.subprovince;
        EXPECT_EQ(sentTo("districtlist") - districtBefore, c.districtLists) << c.province << "/" << c.subprovince;
        if (c.districtLists) {
            EXPECT_EQ(lastSent("districtlist")->at("subprovinceid"), 10);
        }
        leaveToHome();
    }
}

TEST_F(Choosers, TwoQuickTouchesSendOneRequestAndOpenOnePicker) {
    openFromMyShops(newShop());
    h.platform().reply("categorylist", ScriptedReply::json(categories(), 300));
    // The box is scrolled into view once and then touched twice directly. The reply takes 300 ms,
    // so the second touch falls while the first request is still under way.
    auto box = text("เลือกหมวดหมู่");
    reveal(*box);
    h.tap(*box);
    h.tap(*box);
    h.advance(350);
    EXPECT_EQ(sentTo("categorylist"), 1u);
    EXPECT_EQ(h.shownTexts("ทำเสร็จ").size(), 1u);
}

TEST_F(Choosers, WhileAPickerIsOpenTheFormIsDeafAndItsNativeInputsHidden) {
    openFromMyShops(completeShop());
    auto discount = text("20");
    reveal(*discount);
    // Taken before the picker opens, to show later that the form has not moved.
    const engine::Bounds box = discount->contentBounds();
    EXPECT_FALSE(h.fields().empty());
    h.tap(*discount);
    h.advance(20);
    ASSERT_TRUE(pickerOpen());
    // inputs() walks the whole view and includes invisible fields, so the hidden ones can be
    // checked here.
    for (const auto& field : inputs()) EXPECT_FALSE(field->visible) << field->placeholder;
    for (const char* button : {"รับพิกัด", "แนบไฟล์"}) EXPECT_FALSE(shown(*text(button))) << button;

    // Tries a touch, a drag and the mouse wheel on the form. The wheel is used at y 100, near the
    // top, because the picker's own wheel is turned near the bottom edge.
    h.tap(*discount);
    h.drag({my().width - 8, my().height * 0.6}, {my().width - 8, my().height * 0.2}, 10);
    h.engine().wheel({.x = my().centerX, .y = 100, .dy = 200});
    h.advance(1000);
    EXPECT_EQ(h.shownTexts("ทำเสร็จ").size(), 1u) << "one picker";
    EXPECT_EQ(discount->contentBounds().yMin, box.yMin) << "the form did not scroll";

    h.tap(*text("ทำเสร็จ"));
    h.advance(20);
    for (const auto& field : inputs()) EXPECT_TRUE(field->visible) << field->placeholder;
    for (const char* button : {"รับพิกัด", "แนบไฟล์"}) {
        // shown() needs the button on screen, so the form is scrolled to it, which also proves
        // that dragging works again.
        reveal(*text(button));
        EXPECT_TRUE(shown(*text(button))) << button;
    }
}

TEST_F(Choosers, WhileAListIsOnItsWayTheFormIsDeaf) {
    openFromMyShops(completeShop());
    h.platform().reply("categorylist", ScriptedReply::json(categories(), 500));
    auto category = text("ร้านอาหาร");
    reveal(*category);
    auto province = text("กรุงเทพมหานคร");
    // Category and province must be visible together: scrolling between the two touches would
    // spoil the comparison of positions.
    ASSERT_TRUE(shown(*province));
    const engine::Bounds box = province->contentBounds();
    h.tap(*category);
    EXPECT_FALSE(inputs().front()->visible) << "the inputs hide at once";
    h.tap(*province);
    h.drag({my().width - 8, my().height * 0.6}, {my().width - 8, my().height * 0.2}, 10);
    // Still short of the 500 ms reply, so the form is waiting and no picker is open yet. The later
    // 500 ms carry the clock past it.
    h.advance(100);
    EXPECT_EQ(sentTo("provincelist"), 0u);
    EXPECT_EQ(province->contentBounds().yMin, box.yMin) << "the form did not scroll";
    h.advance(500);
    EXPECT_TRUE(pickerOpen());
}

TEST_F(Choosers, TheDiscountChosenIsShownAndSent) {
    openFromMyShops(newShop());
    tapDiscount();
    h.advance(20);
    ASSERT_TRUE(pickerOpen());
    for (const char* percent : {"10", "15", "20", "25", "30", "35", "40", "45", "50"}) EXPECT_TRUE(find(percent)) << percent;
    // The wheel starts at 10 and each row adds 5, so three rows on give 25.
    turnWheel(3);
    h.tap(*text("ทำเสร็จ"));
    h.advance(20);
    EXPECT_EQ(text("25")->alpha, 1);
    EXPECT_EQ(saveDraft()["discount"], "25");
}

TEST_F(Choosers, AListThatIsRefusedFailsOrIsEmptyReleasesTheForm) {
    // An empty alert means that the form is freed silently. The text "network" is only a marker
    // for the service client's own alert, whose message is not compared.
    struct Case { const char* what; const char* operation; const char* box; ScriptedReply reply; std::optional<std::string> alert; };
    for (const auto& c : {
             // A refused category list shows the service's message, while a refused province list
             // shows nothing.
             Case{"category refused", "categorylist", "เลือกหมวดหมู่", ScriptedReply::json(refused("ไม่มีหมวดหมู่")), "ไม่มีหมวดหมู่"},
             Case{"province refused", "provincelist", "เลือกจังหวัด", ScriptedReply::json(refused("ไม่มีจังหวัด")), std::nullopt},
             Case{"category not JSON", "categorylist", "เลือกหมวดหมู่", ScriptedReply::text("oops"), "ระบบขัดข้อง กรุณาลองใหม่อีกครั้ง"},
             Case{"province transport failure", "provincelist", "เลือกจังหวัด", ScriptedReply::failure(), "network"},
             Case{"category transport failure", "categorylist", "เลือกหมวดหมู่", ScriptedReply::failure(), "network"},
             Case{"no categories", "categorylist", "เลือกหมวดหมู่", ScriptedReply::json(list(Json::array())), std::nullopt},
             Case{"provinces as an object", "provincelist", "เลือกจังหวัด",
                  ScriptedReply::json(list({{"a", {{"provinceId", 1}}}})), std::nullopt},
             Case{"provinces without names", "provincelist", "เลือกจังหวัด",
                  ScriptedReply::json(list({{{"provinceId", 1}, {"provinceName", nullptr}}})), std::nullopt},
         }) {
        openFromMyShops(newShop());
        // The harness and its list of alerts live through all rounds, so only the growth is
        // compared.
        const size_t alerts = h.platform().alerts().size();
        h.platform().reply(c.operation, c.reply);
        tapOn(c.box);
        h.advance(20);
        EXPECT_FALSE(pickerOpen()) << c.what;
        ASSERT_EQ(h.platform().alerts().size(), alerts + (c.alert ? 1 : 0)) << c.what;
        if (c.alert && *c.alert == "network") {
            EXPECT_EQ(h.platform().lastAlert()->title, h.app().dict("error")) << c.what << ": the client's alert alone";
        } else if (c.alert) {
            EXPECT_EQ(h.platform().lastAlert()->title, "แจ้งเตือน") << c.what;
            EXPECT_EQ(h.platform().lastAlert()->message, *c.alert) << c.what;
            EXPECT_EQ(h.platform().lastAlert()->buttons, std::vector<std::string>{"OK"}) << c.what;
        }
        // The alert is answered first, so that it cannot stand in the way of the touches that
        // follow.
        if (c.alert) h.answerAlert(h.platform().lastAlert()->buttons.front());
        for (const auto& field : inputs()) EXPECT_TRUE(field->visible) << c.what << ": " << field->placeholder;
        tapDiscount();  // another chooser opens: the form is free again
        h.advance(20);
        EXPECT_TRUE(pickerOpen()) << c.what;
        leaveToHome();
    }
}

TEST_F(Choosers, AChoiceMadeWhileTheFormWasLeftIsNotApplied) {
    openFromMyShops(newShop());
    h.platform().reply("provincelist", ScriptedReply::json(provinces(), 500));
    tapOn("เลือกจังหวัด");
    leaveToHome();
    // Leaving took 50 ms, so the 500 ms reply arrives here, with the editor already gone. No
    // picker may appear over the home screen.
    h.advance(600);
    EXPECT_FALSE(h.shows("ทำเสร็จ"));
    openFromMyShops(newShop());
    EXPECT_EQ(text("เลือกจังหวัด")->alpha, 0.5);
    tapDiscount();
    h.advance(20);
    EXPECT_TRUE(pickerOpen()) << "the new visit starts with no chooser open";
}

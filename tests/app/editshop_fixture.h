// The shop editor as an agent reaches it: signed in, then opened the way the my-shops list and
// registration open it (the same scene move and parameters), with the service's replies scripted
// on the fake platform. The form is longer than the screen, so the helpers scroll it by dragging,
// as the agent does, until what a step needs is in view.
#pragma once

#include "app/app.h"
#include "app/class/ui.h"
#include "engine/query.h"
#include "signed_in.h"

#include <string>
#include <vector>

namespace editshop {

using engine::Json;
using fake::ScriptedReply;

// The record of a shop with every detail filled in, as `shopdetail` sends it.
inline Json completeShop() {
    return {{"shopId", "101"},
            {"shopName", "ชื่อที่บริการเก็บไว้"},
            {"shopDesc", "ร้านกาแฟสดคั่วเอง"},
            {"cateId", "3"},
            {"cateName", "ร้านอาหาร"},
            {"shopAddress", "12 ถนนสุขุมวิท"},
            {"shopProvinceId", "1"},
            {"provinceName", "กรุงเทพมหานคร"},
            {"shopSubprovinceId", "10"},
            {"subProvinceName", "คลองเตย"},
            {"shopDistrictId", "100"},
            {"districtName", "คลองตัน"},
            {"shopZipcode", "10110"},
            {"shopRoute", "ใกล้สถานีรถไฟฟ้า"},
            {"shopOpentime", "08:00 - 20:00"},
            {"shopDiscount", "20"},
            {"shopDiscountText", "ทุกเมนู"},
            {"shopOwnerName", "สมหญิง รักดี"},
            {"shopOwnerIdCard", "1234567890123"},
            {"shopTel", "021234567"},
            {"shopEmail", "shop@example.com"},
            {"shopFacebook", "fb.com/shop"},
            {"shopLine", "@shop"},
            {"shopLatitude", "13.75"},
            {"shopLongitude", "100.5"},
            {"shopPict", "shop101.png"},
            {"shopPictUrl", "https://pictures.example/shop101.png"},
            {"shopIdCardPict", "idcard101.png"},
            {"shopStatus", 1},
            {"shopUserName", "0871234567"}};
}

// A shop just registered: every text empty, no position, no picture.
inline Json newShop() {
    Json record = completeShop();
    for (auto& [key, value] : record.items())
        if (value.is_string()) value = "";
    record["shopLatitude"] = 0;
    record["shopLongitude"] = 0;
    record["shopUserName"] = "0871234567";
    return record;
}

inline Json with(Json record, const Json& changes) {
    record.update(changes);
    return record;
}

inline Json detail(const Json& record) {
    return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}, {"returnInfo", Json::array({record})}};
}

inline Json refused(const char* message, const char* code = "2001") {
    return {{"returnCode", code}, {"returnMessage", message}};
}

inline Json done() { return {{"returnCode", "0000"}, {"returnMessage", "สำเร็จ"}}; }

class Editor : public ::testing::Test {
protected:
    testkit::AppHarness h{signin::rememberedAgent()};

    void SetUp() override {
        signin::reachHome(h);
        listOnMyShops("ร้านทดสอบ", "101");
    }

    // What the my-shops tab lists whenever it is shown: one row, whose province line is unique.
    void listOnMyShops(const std::string& name, const std::string& shopid) {
        h.platform().replyAlways(
            "myshoplist",
            ScriptedReply::json({{"returnCode", "0000"},
                                 {"returnInfo",
                                  {{{"shopId", shopid}, {"shopName", name}, {"shopPictUrl", ""}, {"shopPict", ""},
                                    {"provinceName", "ทดสอบ"}, {"statusName", "ร่าง"}, {"shopStatus", 1}}}}}));
    }

    const orvani::MyApp& my() const { return h.app().myapp; }

    // From the my-shops tab: the shop's row touched.
    void openFromMyShops(const Json& record, const std::string& name = "ร้านทดสอบ", const std::string& shopid = "101") {
        if (h.scene() != "view.home") leaveToHome();
        listOnMyShops(name, shopid);
        h.platform().reply("shopdetail", ScriptedReply::json(detail(record)));
        h.tapText("ร้านค้าของฉัน");
        h.advance(20);
        h.tapText("จังหวัด ทดสอบ");
        ASSERT_EQ(h.lastSceneChange()->scene, "view.editshop");
        h.advance(300);
    }

    // From registration: the shop created with its name and the owner's confirmed number.
    void openFromRegistration(const Json& record, const std::string& name, const Json& shopId) {
        if (h.scene() != "view.home") leaveToHome();
        h.tapText("แนะนำเลย!");
        h.advance(450);
        h.type(*h.field("กรอกชื่อร้านค้า"), name);
        h.type(*h.field("กรอกเบอร์มือถือ 10 หลัก"), "0871234567");
        h.platform().reply("requestotp", ScriptedReply::json({{"returnCode", "0000"},
                                                              {"returnInfo", {{{"refOtp", "AB12"}, {"transactionId", "tx"}}}}}));
        h.tapText("รับ OTP");
        h.advance(1);
        h.type(*h.field("รหัส OTP"), "482913");
        h.platform().reply("verifyotp", ScriptedReply::json(done()));
        h.platform().reply("createshop", ScriptedReply::json({{"returnCode", "0000"}, {"returnInfo", {{"shopId", shopId}}}}));
        h.platform().reply("shopdetail", ScriptedReply::json(detail(record)));
        h.tapText("สร้างร้านค้า");
        h.advance(20);
        ASSERT_EQ(h.lastSceneChange()->scene, "view.editshop");
        h.advance(450);
    }

    // The album's back control: its entry parameters back, with its own three.
    void backFromAlbum(const Json& record, double replyDelayMs = 0) {
        ASSERT_EQ(h.scene(), "view.shopalbum");
        Json params = h.params();
        params["title"] = "รายละเอียดร้านค้าใหม่";
        params["page"] = "shopalbum";
        params["shopid"] = params["shopId"];
        h.platform().reply("shopdetail", ScriptedReply::json(detail(record), replyDelayMs));
        orvani::goTo(h.app(), "view.editshop", orvani::Move::CloseToBelow, params);
        h.advance(500);
    }

    void leaveToHome() {
        h.app().scenes().gotoScene("view.home", {engine::Effect::None, 0, {{"scenes", "invite"}, {"page", "invitehome"}}});
        h.advance(50);
    }

    engine::Group& editorView() const { return h.app().scenes().find("view.editshop")->view(); }
    // The group that slides for the keyboard: the editor's whole content.
    engine::DisplayObject& editorContent() const { return *editorView().children().front(); }

    // Any field of the editor by its placeholder (the shop name's is empty), shown or not.
    std::shared_ptr<engine::TextField> input(std::string_view placeholder) const {
        std::vector<std::shared_ptr<engine::TextField>> fields;
        engine::collectTextFields(editorView(), fields);
        for (const auto& field : fields)
            if (field->placeholder == placeholder) return field;
        ADD_FAILURE() << "the editor has no field with the placeholder \"" << placeholder << "\"";
        return nullptr;
    }

    std::vector<std::shared_ptr<engine::TextField>> inputs() const {
        std::vector<std::shared_ptr<engine::TextField>> fields;
        engine::collectTextFields(editorView(), fields);
        return fields;
    }

    // A text of the editor, shown or not (the last drawn when several match); nothing if none.
    std::shared_ptr<engine::Text> find(std::string_view value) const {
        std::shared_ptr<engine::Text> found;
        findText(editorView(), value, found);
        return found;
    }
    std::shared_ptr<engine::Text> text(std::string_view value) const {
        auto found = find(value);
        if (!found) ADD_FAILURE() << "the editor has no text \"" << value << "\"";
        return found;
    }

    bool shown(const engine::DisplayObject& object) const { return engine::isShown(object, h.engine().content()); }

    // Drags the form until the object is wholly on screen, away from the edges.
    void reveal(const engine::DisplayObject& object) {
        const double height = my().height;
        for (int attempt = 0; attempt < 12; ++attempt) {
            const engine::Bounds b = object.contentBounds();
            if (b.yMin >= 5 && b.yMax <= height - 5 && shown(object)) return;
            const double move = std::clamp((b.yMin + b.yMax) / 2 - height / 2, -height * 0.6, height * 0.6);
            const double from = move > 0 ? height * 0.8 : height * 0.2;
            // Slowly, so that the form stops where the finger leaves it.
            h.drag({my().width - 8, from}, {my().width - 8, from - move}, 40);
            h.advance(1500);
        }
        ADD_FAILURE() << "could not scroll the object into view";
    }

    void scrollToTop() {
        for (int i = 0; i < 4; ++i) {
            h.drag({my().width - 8, my().height * 0.2}, {my().width - 8, my().height * 0.8}, 40);
            h.advance(1500);
        }
    }

    void typeInto(std::string_view placeholder, std::string_view typed) {
        auto field = input(placeholder);
        if (!field) return;
        reveal(*field);
        h.type(*field, typed);
    }

    void tapOn(std::string_view value) {
        auto t = text(value);
        if (!t) return;
        reveal(*t);
        h.tap(*t);
    }

    // The discount's box, which shows nothing until a discount is chosen: under its label.
    void tapDiscount() {
        auto label = text("ส่วนลดขั้นต่ำให้ Orvani (%)");
        if (!label) return;
        reveal(*label);
        h.tapAt(my().centerX, label->contentBounds().yMin + 38);
    }

    // The open picker's wheel turned on by `rows`, with the mouse wheel over it.
    void turnWheel(int rows) {
        for (int i = 0; i < rows; ++i) h.engine().wheel({.x = my().centerX, .y = my().height - 40, .dy = 32});
        h.advance(1000);
    }

    // Closes the keyboard the way the agent does: a touch on the form.
    void touchForm() {
        h.tapAt(my().width - 8, my().height / 2);
        h.advance(250);
    }

    std::optional<Json> lastSent(std::string_view operation) {
        auto request = h.platform().lastRequestTo(operation);
        if (!request || !request->json) return std::nullopt;
        return request->json;
    }

    // Saves as a draft and gives back what was sent.
    Json saveDraft() {
        h.platform().reply("editshop", ScriptedReply::json(done()));
        tapOn("บักทึกไว้ก่อน");
        h.advance(50);
        auto sent = lastSent("editshop");
        if (!sent) {
            ADD_FAILURE() << "nothing was sent";
            return nullptr;
        }
        return *sent;
    }

private:
    static void findText(const engine::Group& group, std::string_view value, std::shared_ptr<engine::Text>& found) {
        for (const auto& child : group.children()) {
            if (child->kind() == engine::Kind::Group)
                findText(static_cast<const engine::Group&>(*child), value, found);
            else if (child->kind() == engine::Kind::Text && static_cast<const engine::Text&>(*child).text() == value)
                found = std::static_pointer_cast<engine::Text>(child);
        }
    }
};

// The placeholders of the text fields and boxes, top to bottom (the shop name has none).
inline const std::vector<const char*>& textPlaceholders() {
    static const std::vector<const char*> placeholders = {
        "",
        "อธิบายเกี่ยวกับร้านค้า สินค้า บริการ",
        "กรุณากรอกที่อยู่",
        "กรอกรหัสไปรษณีย์",
        "อธิบายการเดินทางมายังร้านค้า",
        "ระบุเวลาทำการเปิด - ปิดร้านค้า",
        "อธิบายเกี่ยวกับเงื่อนไขส่วนลดร้านค้า",
        "กรอกชื่อ-สกุลเจ้าของร้านค้า",
        "กรอกเลขบัตรประชาชนเจ้าของร้านค้า",
        "กรอกเบอร์โทรศัพร้านค้า",
        "กรอกอีเมล์ร้านค้า",
        "กรอกเฟสบุ๊กร้านค้า",
        "กรอกไลน์ร้านค้า",
    };
    return placeholders;
}

}  // namespace editshop

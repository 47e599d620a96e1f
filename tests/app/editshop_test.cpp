#include "editshop_fixture.h"

using namespace editshop;

namespace {

// What a draft of completeShop() under the name "ร้านทดสอบ" sends.
Json completeDraft() {
    // Requests are compared as whole JSON values, so types count as well as text: memid and status
    // are numbers, while the identifiers and the position taken from the record are strings.
    return {{"memid", 77},
            {"token", "tok-123"},
            {"shopid", "101"},
            {"status", 1},
            {"shopname", "ร้านทดสอบ"},
            {"description", "ร้านกาแฟสดคั่วเอง"},
            {"cateid", "3"},
            {"address", "12 ถนนสุขุมวิท"},
            {"provinceid", "1"},
            {"subprovinceid", "10"},
            {"districtid", "100"},
            {"zipcode", "10110"},
            {"route", "ใกล้สถานีรถไฟฟ้า"},
            {"opentime", "08:00 - 20:00"},
            {"discount", "20"},
            {"discounttext", "ทุกเมนู"},
            {"ownername", "สมหญิง รักดี"},
            {"owneridcard", "1234567890123"},
            {"ownermobile", "021234567"},
            {"owneremail", "shop@example.com"},
            {"ownerfacebook", "fb.com/shop"},
            {"ownerlineid", "@shop"},
            {"lat", "13.75"},
            {"long", "100.5"},
            {"shoppict", "shop101.png"},
            {"idcardpict", "idcard101.png"},
            {"username", "0871234567"}};
}

// `count` Thai characters.
std::string thai(size_t count) {
    // Each letter takes three bytes in UTF-8, so the letters are whole strings and a count of
    // characters differs from a count of bytes: 51 of them make 153 bytes.
    static const std::vector<std::string> letters = {"ก", "ข", "ค", "ง", "จ", "ฉ", "ช", "ซ", "ด", "ต"};
    std::string out;
    for (size_t i = 0; i < count; ++i) out += letters[i % letters.size()];
    return out;
}

}  // namespace

TEST_F(Editor, LoadsTheShopWithTheIndicatorAndShowsNothingUntilTheReply) {
    // Opened with a slow reply and the identifier as a number, which goes back as it came.
    h.platform().reply("shopdetail", ScriptedReply::json(detail(completeShop()), 400));
    orvani::goTo(h.app(), "view.editshop", orvani::Move::Forward,
                 {{"title", "แก้ไขข้อมูลร้านค้า"}, {"shopName", "ร้านทดสอบ"}, {"shopid", 101}, {"page", "invitelist"}});
    h.advance(300);
    EXPECT_TRUE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(inputs().empty());
    EXPECT_EQ(*lastSent("shopdetail"), (Json{{"memid", 77}, {"token", "tok-123"}, {"shopid", 101}}));

    h.advance(200);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_TRUE(h.shows("แก้ไขข้อมูลร้านค้า"));
    EXPECT_EQ(input("")->text(), "ร้านทดสอบ") << "the caller's name, not the record's";
    // Full alpha marks a real value, as 0.5 marks a placeholder. The names of the category and the
    // districts are in place although no list was requested, so they come from the record itself.
    for (const char* value : {"ร้านอาหาร", "กรุงเทพมหานคร", "คลองเตย", "คลองตัน", "20", "13.75 , 100.5", "idcard101.png"})
        EXPECT_EQ(text(value)->alpha, 1) << value;
    EXPECT_EQ(h.platform().requests().size(), 3u) << "sign-in, member info and the shop only";
}

TEST_F(Editor, ANewShopShowsEveryPlaceholderAndTheNameTypedAtRegistration) {
    openFromRegistration(newShop(), "ร้านใหม่", 205);
    EXPECT_TRUE(h.shows("รายละเอียดร้านค้าใหม่"));
    for (const char* placeholder : textPlaceholders()) {
        auto field = input(placeholder);
        ASSERT_TRUE(field);
        // The shop name field is the one with the empty placeholder, so testing the first
        // character singles it out.
        EXPECT_EQ(field->text(), *placeholder ? "" : "ร้านใหม่") << placeholder;
    }
    for (const char* placeholder : {"เลือกหมวดหมู่", "เลือกจังหวัด", "เลือกอำเภอ", "เลือกตำบล", "กรุณาระบุพิกัดร้านค้า",
                                    "กรุณาแนบไฟล์บัตรประชาชน", "อัพโหลดรูปร้านค้า"})
        EXPECT_EQ(text(placeholder)->alpha, 0.5) << placeholder;

    // Placeholders are never values: an empty form sends empty fields, and says it was saved.
    const Json sent = saveDraft();
    EXPECT_EQ(sent["status"], 1);
    EXPECT_EQ(sent["shopid"], "205");
    EXPECT_EQ(sent["shopname"], "ร้านใหม่");
    for (const char* key : {"description", "cateid", "address", "provinceid", "subprovinceid", "districtid", "zipcode",
                            "route", "opentime", "discount", "discounttext", "ownername", "owneridcard", "ownermobile",
                            "owneremail", "ownerfacebook", "ownerlineid", "shoppict", "idcardpict"})
        EXPECT_EQ(sent[key], "") << key;
    // A missing position goes out as the number 0, unlike the empty strings of the other fields.
    EXPECT_EQ(sent["lat"], 0);
    EXPECT_EQ(sent["long"], 0);
    EXPECT_TRUE(h.shows("บันทึกข้อมูลร้านค้าแล้ว"));
    EXPECT_FALSE(h.platform().activityIndicatorShown());
}

TEST_F(Editor, TheFieldsHaveTheirKeyboards) {
    openFromMyShops(completeShop());
    struct Case { const char* placeholder; engine::Keyboard keyboard; bool box; };
    // The phone field has the ordinary keyboard, so it accepts more than digits; the limit test
    // below types Thai into it.
    for (auto [placeholder, keyboard, box] :
         {Case{"", engine::Keyboard::Default, false}, {"อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", engine::Keyboard::Default, true},
          {"กรอกรหัสไปรษณีย์", engine::Keyboard::Number, false}, {"อธิบายการเดินทางมายังร้านค้า", engine::Keyboard::Default, true},
          {"อธิบายเกี่ยวกับเงื่อนไขส่วนลดร้านค้า", engine::Keyboard::Default, true},
          {"กรอกเลขบัตรประชาชนเจ้าของร้านค้า", engine::Keyboard::Number, false},
          {"กรอกเบอร์โทรศัพร้านค้า", engine::Keyboard::Default, false}, {"กรอกอีเมล์ร้านค้า", engine::Keyboard::Email, false}}) {
        auto field = input(placeholder);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->keyboard, keyboard) << placeholder;
        EXPECT_EQ(field->multiline(), box) << placeholder;
        if (box) {
            EXPECT_NEAR(field->height, 70, 5) << placeholder;
        }
    }
    EXPECT_EQ(inputs().size(), textPlaceholders().size());
}

TEST_F(Editor, ThePositionLineShowsALoadedPositionUnchanged) {
    struct Case { Json latitude, longitude; const char* line; double alpha; };
    // Both coordinates must be empty or zero for the placeholder to appear; 0 with 100.5 is a
    // position. Strings keep their trailing zeros, so "13.7500" must not be turned into a number
    // on the way to the screen.
    for (const auto& c : {Case{0, 0, "กรุณาระบุพิกัดร้านค้า", 0.5}, Case{"0", "0", "กรุณาระบุพิกัดร้านค้า", 0.5},
                          Case{"", "", "กรุณาระบุพิกัดร้านค้า", 0.5}, Case{13.75, 100.5, "13.75 , 100.5", 1},
                          Case{"13.7500", "100.5000", "13.7500 , 100.5000", 1}, Case{0, 100.5, "0 , 100.5", 1}}) {
        openFromMyShops(with(completeShop(), {{"shopLatitude", c.latitude}, {"shopLongitude", c.longitude}}));
        auto line = text(c.line);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(line->alpha, c.alpha) << c.line;
        // The saved coordinates must have the loaded type and value, so a string stays a string
        // and a number stays a number.
        const Json sent = saveDraft();
        EXPECT_EQ(sent["lat"], c.latitude) << c.line;
        EXPECT_EQ(sent["long"], c.longitude) << c.line;
        leaveToHome();
    }
}

TEST_F(Editor, ALongIdCardNameKeepsToOneLineBesideItsButtonAndIsSavedWhole) {
    const std::string name = "p" + std::string(64, '7') + ".jpg";
    openFromMyShops(with(completeShop(), {{"shopIdCardPict", name}}));
    auto line = find(name);
    ASSERT_TRUE(line) << "the name is kept whole; the platform cuts what it shows";
    EXPECT_EQ(line->style().maxLines, 1) << "one line, ended with \"…\" where it is cut";
    EXPECT_EQ(line->alpha, 1);
    const engine::Bounds shown = line->contentBounds();
    const engine::Bounds label = text("แนบสำเนาบัตรประชาชน")->contentBounds();
    const engine::Bounds button = text("แนบไฟล์")->contentBounds();
    EXPECT_LT(shown.height(), 1.5 * label.height()) << "one line";
    EXPECT_GE(shown.yMin, label.yMax) << "under its label";
    EXPECT_LT(shown.xMax, button.xMin) << "beside the button";
    EXPECT_EQ(saveDraft()["idcardpict"], name);
}

TEST_F(Editor, LimitsCountCharactersAndCutTheRestOff) {
    openFromMyShops(newShop());
    struct Case { const char* placeholder; std::string typed; std::string kept; };
    // Each limit is tried just under, at and just over: 5 for the postcode, 13 for the ID number,
    // 50 for the phone. Fifty Thai letters are 150 bytes, so a limit counted in bytes would cut
    // them short.
    for (const auto& c : {Case{"กรอกรหัสไปรษณีย์", "1011", "1011"}, Case{"กรอกรหัสไปรษณีย์", "10110", "10110"},
                          Case{"กรอกรหัสไปรษณีย์", "101109", "10110"},
                          Case{"กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "123456789012", "123456789012"},
                          Case{"กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "1234567890123", "1234567890123"},
                          Case{"กรอกเลขบัตรประชาชนเจ้าของร้านค้า", "12345678901234", "1234567890123"},
                          Case{"กรอกเบอร์โทรศัพร้านค้า", thai(49), thai(49)}, Case{"กรอกเบอร์โทรศัพร้านค้า", thai(50), thai(50)},
                          Case{"กรอกเบอร์โทรศัพร้านค้า", thai(51), thai(50)}}) {
        auto field = input(c.placeholder);
        ASSERT_TRUE(field);
        reveal(*field);
        h.clear(*field);
        h.type(*field, c.typed);
        EXPECT_EQ(field->text(), c.kept) << c.placeholder << " typed " << c.typed;
    }
}

TEST_F(Editor, FocusSlidesTheScreenUpAndATouchOnTheFormSlidesItBackAndClosesTheKeyboard) {
    openFromMyShops(completeShop());
    auto field = input("กรุณากรอกที่อยู่");
    reveal(*field);
    h.type(*field, "x");
    EXPECT_TRUE(field->focused());
    h.advance(100);
    // On a screen 1000 high the content moves to -300, so halfway it should be near -150, give or
    // take 30.
    EXPECT_NEAR(editorContent().y, -0.15 * my().height, 0.03 * my().height) << "halfway through 200 ms";
    h.advance(120);
    EXPECT_DOUBLE_EQ(editorContent().y, -0.3 * my().height);

    // The tap goes 8 units from the right edge to meet the form itself; on another field it would
    // move the focus instead of ending it.
    h.tapAt(my().width - 8, my().height * 0.6);
    EXPECT_FALSE(field->focused());
    h.advance(220);
    EXPECT_DOUBLE_EQ(editorContent().y, 0);
}

TEST_F(Editor, TypedTextNeverReachesTheLogNorDoesTheOwnersIdNumber) {
    openFromMyShops(completeShop());
    auto id = input("กรอกเลขบัตรประชาชนเจ้าของร้านค้า");
    reveal(*id);
    h.clear(*id);
    h.type(*id, "3101700123457");
    typeInto("กรอกอีเมล์ร้านค้า", "typed@example.com");
    touchForm();
    const Json sent = saveDraft();
    EXPECT_EQ(sent["owneridcard"], "3101700123457");
    EXPECT_EQ(sent["owneremail"], "shop@example.comtyped@example.com");
    // The search runs after the save, so the log of loading, typing and sending is covered. The
    // last value is the ID number that came with the record and was cleared before typing.
    for (const char* value : {"3101700123457", "typed@example.com", "1234567890123"})
        EXPECT_EQ(h.platform().logText().find(value), std::string::npos) << value << ": typed, or the loaded ID number";
}

TEST_F(Editor, TheBackControlLeavesAtOnceForMyShopsAndDiscardsTheChanges) {
    // Entered from registration, yet the way back still leads to the list of shops.
    openFromRegistration(completeShop(), "ร้านทดสอบ", "101");
    typeInto("กรุณากรอกที่อยู่", " ชั้น 2");
    touchForm();
    // The back control is tapped by its screen position, which holds when the form is at its top
    // and the touch before has closed the keyboard and undone the slide.
    scrollToTop();
    h.tapAt(30, 40);
    EXPECT_EQ(h.lastSceneChange(), (testkit::SceneChange{"view.home", {{"scenes", "invite"}, {"page", "invitelist"}},
                                                          engine::Effect::SlideRight, 200}));
    h.advance(250);
    EXPECT_FALSE(h.platform().lastRequestTo("editshop"));
    EXPECT_TRUE(h.platform().openAlerts().empty());
    EXPECT_FALSE(h.platform().positionWatched()) << "position reports end with the visit";

    openFromMyShops(completeShop());
    EXPECT_EQ(input("กรุณากรอกที่อยู่")->text(), "12 ถนนสุขุมวิท");
}

TEST_F(Editor, NoFormWithoutTheRecord) {
    // The alerts member counts what each failure adds. A refusal and an unreadable reply leave the
    // editor blank without an alert; the client itself reports a transport failure.
    struct Case { const char* what; ScriptedReply reply; size_t alerts; };
    for (const auto& c : {Case{"refused", ScriptedReply::json(refused("ไม่พบร้านค้า")), 0},
                          Case{"no JSON", ScriptedReply::text("<html>"), 0},
                          Case{"transport failure", ScriptedReply::failure(), 1}}) {
        // The list of alerts grows over the passes, so each pass compares with its own starting
        // count.
        const size_t alerts = h.platform().alerts().size();
        h.platform().reply("shopdetail", c.reply);
        // Drops scenes kept from the previous pass, so that the editor is built and loaded anew.
        h.app().scenes().removeHidden();
        orvani::goTo(h.app(), "view.editshop", orvani::Move::Forward,
                     {{"title", "แก้ไขข้อมูลร้านค้า"}, {"shopName", "ร้าน"}, {"shopid", "1"}, {"page", "invitelist"}});
        h.advance(300);
        EXPECT_EQ(h.scene(), "view.editshop") << c.what;
        EXPECT_FALSE(h.platform().activityIndicatorShown()) << c.what;
        EXPECT_TRUE(inputs().empty()) << c.what;
        EXPECT_FALSE(h.shows("แก้ไขข้อมูลร้านค้า")) << c.what;
        EXPECT_EQ(h.platform().alerts().size(), alerts + c.alerts) << c.what << ": only the client's own alert";
        leaveToHome();
    }
}

TEST_F(Editor, BadlyTypedRecordsNeitherCrashNorShowNonsense) {
    struct Case { const char* what; Json reply; };
    // Identifiers, postcode, discount and phone turn into numbers here, and the status into a
    // string. As a number the phone loses its leading zero: 021234567 becomes 21234567.
    const Json numbers = with(completeShop(), {{"cateId", 3}, {"shopProvinceId", 1}, {"shopSubprovinceId", 10},
                                               {"shopDistrictId", 100}, {"shopZipcode", 10110}, {"shopDiscount", 20},
                                               {"shopStatus", "1"}, {"shopTel", 21234567}});
    Json nulls = completeShop();
    for (auto& [key, value] : nulls.items()) value = nullptr;
    Json lists = completeShop();
    for (auto& [key, value] : lists.items()) value = Json::array({"x"});
    // In every row but the last the reply counts as a success, so the form must appear however
    // unusable returnInfo is, even as a bare 5 or an empty list.
    for (const auto& c : {Case{"numbers", detail(numbers)},
                          Case{"the record without its list",
                               {{"returnCode", "0000"}, {"returnMessage", ""}, {"returnInfo", completeShop()}}},
                          Case{"nulls", detail(nulls)}, Case{"lists", detail(lists)},
                          Case{"no record", {{"returnCode", "0000"}, {"returnInfo", Json::array()}}},
                          Case{"a number for the list", {{"returnCode", "0000"}, {"returnInfo", 5}}},
                          Case{"the code as a number", {{"returnCode", 0}, {"returnInfo", Json::array()}}}}) {
        h.platform().reply("shopdetail", ScriptedReply::json(c.reply));
        h.app().scenes().removeHidden();
        orvani::goTo(h.app(), "view.editshop", orvani::Move::Forward,
                     {{"title", "แก้ไขข้อมูลร้านค้า"}, {"shopName", "ร้าน"}, {"shopid", "101"}, {"page", "invitelist"}});
        h.advance(300);
        // Converting to std::string compares the text rather than two addresses. A numeric code is
        // a refusal, so no form appears and the pass has to end before the checks below.
        if (std::string(c.what) == "the code as a number") {
            EXPECT_TRUE(inputs().empty()) << "0 is no \"0000\"";
            leaveToHome();
            continue;
        }
        ASSERT_EQ(inputs().size(), textPlaceholders().size()) << c.what;
        const Json sent = saveDraft();
        // A null, list or object from the record must not travel back to the service; each field
        // has to go out as a string or a number.
        for (const auto& [key, value] : sent.items())
            EXPECT_TRUE(value.is_string() || value.is_number()) << c.what << ": " << key << " = " << value;
        leaveToHome();
    }
    openFromMyShops(with(completeShop(), {{"cateId", 3}, {"shopZipcode", 10110}, {"shopStatus", "4"}}));
    EXPECT_EQ(input("กรอกรหัสไปรษณีย์")->text(), "10110");
    EXPECT_TRUE(find("บันทึก")) << "a status of \"4\" is status 4";
    EXPECT_FALSE(find("บักทึกไว้ก่อน"));
}

TEST_F(Editor, LongThaiTextSurvivesSaveAndReload) {
    const std::string long500 = thai(500);
    const std::vector<std::pair<const char*, const char*>> unlimited = {
        {"", "shopname"},
        {"อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", "description"},
        {"กรุณากรอกที่อยู่", "address"},
        {"อธิบายการเดินทางมายังร้านค้า", "route"},
        {"ระบุเวลาทำการเปิด - ปิดร้านค้า", "opentime"},
        {"อธิบายเกี่ยวกับเงื่อนไขส่วนลดร้านค้า", "discounttext"},
        {"กรอกชื่อ-สกุลเจ้าของร้านค้า", "ownername"},
        {"กรอกอีเมล์ร้านค้า", "owneremail"},
        {"กรอกเฟสบุ๊กร้านค้า", "ownerfacebook"},
        {"กรอกไลน์ร้านค้า", "ownerlineid"},
    };
    // The name starts empty because typing adds to what a field holds; otherwise the text sent
    // would be longer than the 500 letters.
    openFromMyShops(newShop(), "");
    for (const auto& [placeholder, key] : unlimited) {
        typeInto(placeholder, long500);
        touchForm();
    }
    const Json sent = saveDraft();
    for (const auto& [placeholder, key] : unlimited) EXPECT_EQ(sent[key], long500) << key;

    leaveToHome();
    // The editor takes the shop name from its caller, so that text is passed as an argument and
    // the nine others go into the record.
    openFromMyShops(with(newShop(), {{"shopDesc", long500}, {"shopAddress", long500}, {"shopRoute", long500},
                                     {"shopOpentime", long500}, {"shopDiscountText", long500},
                                     {"shopOwnerName", long500}, {"shopEmail", long500}, {"shopFacebook", long500},
                                     {"shopLine", long500}}),
                    long500);
    for (const auto& [placeholder, key] : unlimited) EXPECT_EQ(input(placeholder)->text(), long500) << key;
}

TEST_F(Editor, TheAlbumGetsTheWholeUnsavedFormAndGivesItBack) {
    openFromMyShops(completeShop());
    const Json before = saveDraft();
    typeInto("อธิบายเกี่ยวกับร้านค้า สินค้า บริการ", " และเบเกอรี่");
    touchForm();
    auto album = text("อัพโหลดภาพเกี่ยวกับร้านค้า");
    reveal(*album);
    const double albumY = album->contentBounds().yMin;
    h.tap(*album);
    const auto change = h.lastSceneChange();
    ASSERT_EQ(change->scene, "view.shopalbum");
    EXPECT_EQ(change->effect, engine::Effect::SlideUp);
    EXPECT_EQ(change->timeMs, 400);
    h.advance(450);
    Json entry = change->params;
    ASSERT_TRUE(entry["scrollPosY"].is_number());
    EXPECT_GT(entry["scrollPosY"].get<double>(), 0);
    entry.erase("scrollPosY");
    // Every field of the record under its snapshot name, but the picture's address; the ID-card
    // file name twice; the caller's shop name; the text typed.
    Json expected = completeShop();
    expected.erase("shopPictUrl");
    expected["username"] = expected["shopUserName"];
    expected.erase("shopUserName");
    expected["shopIdCardPictValue"] = expected["shopIdCardPict"];
    expected["shopName"] = "ร้านทดสอบ";
    expected["shopDesc"] = "ร้านกาแฟสดคั่วเอง และเบเกอรี่";
    EXPECT_EQ(entry, expected);

    // The service's record is not used on the way back: the unsaved form is.
    const double scrollPosY = change->params["scrollPosY"].get<double>();
    const size_t downloads = h.platform().downloads().size();
    // The record handed in differs from the form in its texts and picture, so any use of it would
    // show in the checks below.
    backFromAlbum(with(newShop(), {{"shopPictUrl", "https://pictures.example/other.png"}}), 1000);
    h.advance(520);
    EXPECT_EQ(input("อธิบายเกี่ยวกับร้านค้า สินค้า บริการ")->text(), "ร้านกาแฟสดคั่วเอง และเบเกอรี่");
    EXPECT_TRUE(find("รายละเอียดร้านค้าใหม่")) << "the album's title for the editor";
    h.advance(200);
    const double halfway = text("อัพโหลดภาพเกี่ยวกับร้านค้า")->contentBounds().yMin;
    // Unscrolled, the text lies scrollPosY below its old place. With albumY at 300 and scrollPosY
    // at 900 it starts at 1200, so partway it must lie between 301 and 1199.
    EXPECT_GT(halfway, albumY + 1) << "still scrolling after 200 ms";
    EXPECT_LT(halfway, albumY + scrollPosY - 1) << "on its way after 200 ms";
    h.advance(220);
    EXPECT_NEAR(text("อัพโหลดภาพเกี่ยวกับร้านค้า")->contentBounds().yMin, albumY, 1) << "back where it was after 400 ms";
    // A new download must exist first; otherwise back() could return the picture fetched at the
    // first load and the address would match without proving anything.
    ASSERT_GT(h.platform().downloads().size(), downloads);
    EXPECT_EQ(h.platform().downloads().back().url, "https://pictures.example/shop101.png")
        << "the picture address of the last load";

    Json draft = before;
    draft["description"] = "ร้านกาแฟสดคั่วเอง และเบเกอรี่";
    EXPECT_EQ(saveDraft(), draft);
}

TEST_F(Editor, AShopWithoutACategoryStillHasNoneAfterTheAlbum) {
    openFromMyShops(with(completeShop(), {{"cateId", ""}, {"cateName", ""}}));
    tapOn("อัพโหลดภาพเกี่ยวกับร้านค้า");
    h.advance(450);
    // The record given here does have a category, which must not fill the gap in the form.
    backFromAlbum(completeShop());
    h.advance(450);
    EXPECT_EQ(text("เลือกหมวดหมู่")->alpha, 0.5);
    EXPECT_EQ(saveDraft()["cateid"], "");
}

TEST_F(Editor, ASavedDraftReflectsTheFormAndTheAgentStays) {
    openFromMyShops(completeShop());
    EXPECT_EQ(saveDraft(), completeDraft());
    EXPECT_FALSE(h.platform().activityIndicatorShown()) << "no indicator while saving";
    EXPECT_EQ(h.scene(), "view.editshop");
    EXPECT_EQ(input("กรุณากรอกที่อยู่")->text(), "12 ถนนสุขุมวิท");
}

TEST_F(Editor, RepliesAfterTheEditorWasLeftDoNothing) {
    h.platform().reply("shopdetail", ScriptedReply::json(detail(completeShop()), 1000));
    orvani::goTo(h.app(), "view.editshop", orvani::Move::Forward,
                 {{"title", "แก้ไขข้อมูลร้านค้า"}, {"shopName", "ร้าน"}, {"shopid", "101"}, {"page", "invitelist"}});
    h.advance(300);
    leaveToHome();
    // Together with the 300 ms above this passes the 1000 ms of the reply, so it arrives after the
    // editor is gone.
    h.advance(1000);
    EXPECT_FALSE(h.platform().activityIndicatorShown());
    EXPECT_EQ(h.scene(), "view.home");
    EXPECT_FALSE(h.shows("แก้ไขข้อมูลร้านค้า"));

    openFromMyShops(completeShop());
    h.platform().reply("categorylist",
                       ScriptedReply::json({{"returnCode", "0000"},
                                            {"returnInfo", {{{"catId", 1}, {"cateName", "ก"}}, {{"catId", 2}, {"cateName", "ข"}}}}},
                                           500));
    // Tapping the category starts the request for the list, whose reply is due 500 ms later;
    // leaving at once makes both it and the position report below come too late.
    tapOn("ร้านอาหาร");
    leaveToHome();
    h.platform().reportPosition({13.75, 100.5});
    h.advance(600);
    EXPECT_FALSE(h.shows("ทำเสร็จ")) << "no picker on the home screen";
    EXPECT_TRUE(h.platform().openAlerts().empty());
    EXPECT_EQ(h.scene(), "view.home");
}

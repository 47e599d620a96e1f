// Saving a shop: every editshop field lands in the shopdetail field of the same meaning.

#include "standin_harness.h"

#include "seed.h"

#include <gtest/gtest.h>

namespace standin::testing {
namespace {

using nlohmann::json;

// The shop's id is looked up once, by its seeded name, after the sign-in it depends on. Tests may
// then rename the shop, since later calls go by the id.
class ShopEditTest : public ::testing::Test {
protected:
    TempDir dir;
    RunningStandin standin{dir.path()};
    Session agent = standin.sign_in(kFirstMobile, built_in_demo_pins().first);
    std::string shop = shop_id_named(standin, agent, "ก๋วยเตี๋ยวเรือป้าแดง");

    json detail() { return standin.call("shopdetail", {{"shopid", shop}}, agent)["returnInfo"][0]; }
    // Points the edit at the fixture's shop and sends status 1 unless the test chose another, so a
    // test names only the fields it is about. Returns just the return code.
    std::string edit(json fields) {
        fields["shopid"] = shop;
        if (!fields.contains("status")) fields["status"] = 1;
        return standin.call("editshop", fields, agent).value("returnCode", "");
    }
};

TEST_F(ShopEditTest, StoresEveryFieldAsSentUnderTheDetailNames) {
    // sent and read_back are kept apart because the types can differ: the category goes out as the
    // number 2 and comes back as the text "2", while the status stays a number both ways.
    struct Field {
        const char* request;
        json sent;
        const char* detail;
        json read_back;
    };
    // ownermobile lands in shopTel, not in shopUserName. The username sent is the one the shop
    // already has, since a different one is refused with 1306 in a test below.
    const std::vector<Field> fields{
        {"shopname", "ก๋วยเตี๋ยวเรือป้าแดง สาขา 2", "shopName", "ก๋วยเตี๋ยวเรือป้าแดง สาขา 2"},
        {"description", "น้ำตกหมู เนื้อ", "shopDesc", "น้ำตกหมู เนื้อ"},
        {"cateid", 2, "cateId", "2"},
        {"address", "9 ซอย 3", "shopAddress", "9 ซอย 3"},
        {"provinceid", "83", "shopProvinceId", "83"},
        {"subprovinceid", "8301", "shopSubprovinceId", "8301"},
        {"districtid", "830102", "shopDistrictId", "830102"},
        {"zipcode", "83130", "shopZipcode", "83130"},
        {"route", "ใกล้ตลาด", "shopRoute", "ใกล้ตลาด"},
        {"opentime", "10:00 - 20:00", "shopOpentime", "10:00 - 20:00"},
        {"discount", "25", "shopDiscount", "25"},
        {"discounttext", "ทุกเมนู", "shopDiscountText", "ทุกเมนู"},
        {"ownername", "แดง ใจงาม", "shopOwnerName", "แดง ใจงาม"},
        {"owneridcard", "1100700123456", "shopOwnerIdCard", "1100700123456"},
        {"ownermobile", "021234567", "shopTel", "021234567"},
        {"owneremail", "daeng@example.com", "shopEmail", "daeng@example.com"},
        {"ownerfacebook", "pa.daeng", "shopFacebook", "pa.daeng"},
        {"ownerlineid", "@padaeng", "shopLine", "@padaeng"},
        {"lat", "7.7804", "shopLatitude", "7.7804"},
        {"long", 98.3237, "shopLongitude", "98.3237"},
        {"shoppict", "demo_shop_3.png", "shopPict", "demo_shop_3.png"},
        {"idcardpict", "demo_idcard_4.png", "shopIdCardPict", "demo_idcard_4.png"},
        {"status", 4, "shopStatus", 4},
        {"username", "0861110001", "shopUserName", "0861110001"},
    };
    // All fields go in one request, so a value stored under another field's name shows up when the
    // whole shop is read back.
    json request;
    for (const Field& field : fields) request[field.request] = field.sent;
    ASSERT_EQ(edit(request), "0000");

    json saved = detail();
    for (const Field& field : fields) EXPECT_EQ(saved[field.detail], field.read_back) << field.request;
    // None of these names was sent; they follow from the identifiers 83, 8301 and 830102 and from
    // category 2.
    EXPECT_EQ(saved["provinceName"], "ภูเก็ต");
    EXPECT_EQ(saved["subProvinceName"], "เมืองภูเก็ต");
    EXPECT_EQ(saved["districtName"], "ราไวย์");
    EXPECT_EQ(saved["cateName"], "คาเฟ่และเครื่องดื่ม");
    EXPECT_EQ(saved["shopPictUrl"], "https://localhost:" + std::to_string(standin.port()) + "/pictures/demo_shop_3.png");
}

TEST_F(ShopEditTest, EmptyTextsAreStoredAndLeftOutFieldsKeepTheirValues) {
    ASSERT_EQ(edit({{"description", "เดิม"}, {"zipcode", "10900"}}), "0000");
    // An empty text is a value and replaces the old one, while the zipcode, absent here, must
    // survive from the first edit. An empty cateid clears the category along with its name.
    ASSERT_EQ(edit({{"description", ""}, {"cateid", ""}}), "0000");
    json saved = detail();
    EXPECT_EQ(saved["shopDesc"], "");
    EXPECT_EQ(saved["cateId"], "");
    EXPECT_EQ(saved["cateName"], "");
    EXPECT_EQ(saved["shopZipcode"], "10900");
}

TEST_F(ShopEditTest, TextsUpToTheirLengthArriveWholeAndLongerOnesAreRefused) {
    struct Field {
        const char* request;
        const char* detail;
        std::size_t characters;
    };
    for (const Field& field : std::vector<Field>{{"description", "shopDesc", 5000},
                                                 {"route", "shopRoute", 5000},
                                                 {"discounttext", "shopDiscountText", 5000},
                                                 {"shopname", "shopName", 1000},
                                                 {"address", "shopAddress", 1000},
                                                 {"ownername", "shopOwnerName", 1000}}) {
        // Thai characters are three bytes each: the limit counts characters, not bytes.
        std::string whole;
        // Half the characters take one byte and half take three, so 5000 characters make 10000
        // bytes. A limit that counted bytes would refuse this text.
        for (std::size_t i = 0; i < field.characters; ++i) whole += i % 2 ? "ก" : "a";
        ASSERT_EQ(edit({{field.request, whole}}), "0000") << field.request;
        EXPECT_EQ(detail()[field.detail], whole) << field.request;
        // One character more, 5001 or 1001, is the smallest text that must be refused.
        EXPECT_EQ(edit({{field.request, whole + "ข"}}), "1008") << field.request;
        EXPECT_EQ(detail()[field.detail], whole) << field.request << ": refused, not cut";
    }
}

TEST_F(ShopEditTest, AnIdentifierThatIsNoKnownPlaceHasNoName) {
    // "10abc" must not be read as 10, and the quote in the last one must come back as plain text.
    // The identifier is kept as sent, and only its name is empty.
    for (const char* id : {"0", "10abc", "' OR 1=1 --"}) {
        ASSERT_EQ(edit({{"provinceid", id}}), "0000") << id;
        EXPECT_EQ(detail()["shopProvinceId"], id);
        EXPECT_EQ(detail()["provinceName"], "") << id;
    }
}

TEST_F(ShopEditTest, RefusesWhatWouldChangeMoreThanTheShopsDetails) {
    struct Refused {
        json fields;
        const char* code;
    };
    // Cases without a status go out with the 1 that edit() adds, so each refusal comes from the
    // field under test. An unlisted status number gives 1303, but a status that is no number gives
    // 1004.
    for (const Refused& refused : std::vector<Refused>{
             {{{"status", 5}}, "1303"},
             {{{"status", "draft"}}, "1004"},
             {{{"idcardpict", "../../etc/passwd"}}, "1304"},
             {{{"shoppict", "x.gif"}}, "1304"},
             {{{"username", "0899999999"}}, "1306"},
             {{{"shopname", json::array({"x"})}}, "1004"},
         }) {
        EXPECT_EQ(edit(refused.fields), refused.code) << refused.fields.dump();
    }
    // Read after all the refusals, to show that none of them was stored in part.
    EXPECT_EQ(detail()["shopStatus"], 1);
    EXPECT_EQ(detail()["shopUserName"], "0861110001");
}

TEST_F(ShopEditTest, ASubmittedShopGetsItsOwnPasswordByMessage) {
    // Refused while the shop still has status 1; the same request succeeds once the edit has set
    // status 4. These calls carry no session.
    EXPECT_EQ(standin.call("generatepasswordshop", {{"mobile", "0861110001"}}).value("returnCode", ""), "1305");
    ASSERT_EQ(edit({{"status", 4}}), "0000");
    EXPECT_EQ(standin.call("generatepasswordshop", {{"mobile", "0861110001"}}).value("returnCode", ""), "0000");
    EXPECT_NE(standin.last_log_line_with("SMS to 0861110001"), "");
}

}  // namespace
}  // namespace standin::testing

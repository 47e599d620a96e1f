#include "shop_form.h"

#include "app/json_read.h"
#include "input_rules.h"

#include <array>

namespace orvani {

namespace {

using engine::Json;

// One text of the record under its three names; nullptr where that shape does not carry it.
struct Column {
    std::string ShopForm::*value;
    const char* record;
    const char* snapshot;
    const char* request;
};

constexpr std::array<Column, 21> kColumns{{
    {&ShopForm::shopName, nullptr, "shopName", "shopname"},
    {&ShopForm::shopDesc, "shopDesc", "shopDesc", "description"},
    {&ShopForm::cateName, "cateName", "cateName", nullptr},
    {&ShopForm::shopAddress, "shopAddress", "shopAddress", "address"},
    {&ShopForm::provinceName, "provinceName", "provinceName", nullptr},
    {&ShopForm::subProvinceName, "subProvinceName", "subProvinceName", nullptr},
    {&ShopForm::districtName, "districtName", "districtName", nullptr},
    {&ShopForm::shopZipcode, "shopZipcode", "shopZipcode", "zipcode"},
    {&ShopForm::shopRoute, "shopRoute", "shopRoute", "route"},
    {&ShopForm::shopOpentime, "shopOpentime", "shopOpentime", "opentime"},
    {&ShopForm::shopDiscount, "shopDiscount", "shopDiscount", "discount"},
    {&ShopForm::shopDiscountText, "shopDiscountText", "shopDiscountText", "discounttext"},
    {&ShopForm::shopOwnerName, "shopOwnerName", "shopOwnerName", "ownername"},
    {&ShopForm::shopOwnerIdCard, "shopOwnerIdCard", "shopOwnerIdCard", "owneridcard"},
    {&ShopForm::shopTel, "shopTel", "shopTel", "ownermobile"},
    {&ShopForm::shopEmail, "shopEmail", "shopEmail", "owneremail"},
    {&ShopForm::shopFacebook, "shopFacebook", "shopFacebook", "ownerfacebook"},
    {&ShopForm::shopLine, "shopLine", "shopLine", "ownerlineid"},
    {&ShopForm::shopPict, "shopPict", "shopPict", "shoppict"},
    {&ShopForm::shopIdCardPict, "shopIdCardPict", "shopIdCardPict", "idcardpict"},
    {&ShopForm::username, "shopUserName", "username", "username"},
}};

// The chooser identifiers, under the same name in the record and the snapshot.
struct IdColumn {
    engine::Json ShopForm::*value;
    const char* key;
    const char* request;
};

constexpr std::array<IdColumn, 4> kIdColumns{{
    {&ShopForm::cateId, "cateId", "cateid"},
    {&ShopForm::shopProvinceId, "shopProvinceId", "provinceid"},
    {&ShopForm::shopSubprovinceId, "shopSubprovinceId", "subprovinceid"},
    {&ShopForm::shopDistrictId, "shopDistrictId", "districtid"},
}};

// The snapshot carries the ID-card file name twice, under both keys.
constexpr const char* kIdCardValueKey = "shopIdCardPictValue";

// A value kept as received when it is a text or a number; anything else reads as `fallback`.
Json scalar(const Json& value, Json fallback) {
    return value.is_string() || value.is_number() ? value : fallback;
}

ShopForm read(const Json& source, const char* Column::*name, const char* statusKey) {
    ShopForm form;
    for (const Column& column : kColumns)
        if (const char* key = column.*name) form.*column.value = json::text(source, key);
    for (const IdColumn& column : kIdColumns) form.*column.value = setOrEmpty(json::field(source, column.key));
    form.shopLatitude = scalar(json::field(source, "shopLatitude"), "");
    form.shopLongitude = scalar(json::field(source, "shopLongitude"), "");
    form.shopStatus = scalar(json::field(source, statusKey), nullptr);
    return form;
}

constexpr size_t kIdNumberLength = 13;

}  // namespace

ShopForm ShopForm::fromRecord(const Json& record) { return read(record, &Column::record, "shopStatus"); }

ShopForm ShopForm::fromSnapshot(const Json& snapshot) {
    ShopForm form = read(snapshot, &Column::snapshot, "shopStatus");
    // The second key counts only when the first gave an empty text.
    if (form.shopIdCardPict.empty()) form.shopIdCardPict = json::text(snapshot, kIdCardValueKey);
    return form;
}

Json ShopForm::snapshot(const Json& shopId) const {
    Json out = {{"shopId", shopId}};
    for (const Column& column : kColumns) out[column.snapshot] = this->*column.value;
    for (const IdColumn& column : kIdColumns) out[column.key] = setOrEmpty(this->*column.value);
    out[kIdCardValueKey] = shopIdCardPict;
    out["shopLatitude"] = shopLatitude;
    out["shopLongitude"] = shopLongitude;
    out["shopStatus"] = shopStatus;
    return out;
}

Json ShopForm::editshopRequest(const Json& shopid, int status) const {
    Json out = {{"shopid", shopid}, {"status", status}};
    for (const Column& column : kColumns)
        if (column.request) out[column.request] = this->*column.value;
    for (const IdColumn& column : kIdColumns) out[column.request] = setOrEmpty(this->*column.value);
    out["lat"] = shopLatitude;
    out["long"] = shopLongitude;
    return out;
}

bool ShopForm::submitted() const { return json::number(shopStatus) == 4; }

// One coordinate other than 0 is enough: latitude 0 with longitude 100.5 is a position.
bool ShopForm::hasPosition() const {
    return json::number(shopLatitude).value_or(0) != 0 || json::number(shopLongitude).value_or(0) != 0;
}

bool ShopForm::hasPicture() const { return !shopPict.empty() && shopPict != "avatar_default.png"; }

// "0" is unset and "12" is set. A text that yields no number also counts as set, because an empty
// optional differs from 0.
bool isSet(const std::string& value) { return !value.empty() && json::number(Json(value)) != 0; }

bool isSet(const Json& value) {
    if (value.is_string()) return isSet(value.get_ref<const std::string&>());
    return value.is_number() && value.get<double>() != 0;
}

Json setOrEmpty(const Json& value) { return isSet(value) ? value : Json(""); }

std::string positionText(const ShopForm& form) {
    return json::text(form.shopLatitude).value_or("") + " , " + json::text(form.shopLongitude).value_or("");
}

// The order of the rows decides which failure is reported, and it follows the form from top to
// bottom. The test for an empty ID card must come before the length test: an empty text has 0
// characters, not 13, and would otherwise get the message about incomplete digits. Sections
// without a row, such as Route, Email and Position, never block a submission.
std::optional<FailedCheck> firstFailedCheck(const ShopForm& f) {
    const std::array<std::pair<bool, FailedCheck>, 15> checks{{
        {!f.hasPicture(), {Section::Picture, "กรุณาอัพโหลดรูปโปรไฟล์"}},
        {f.shopName.empty(), {Section::ShopName, "กรุณากรอกข้อมูลชื่อร้านค้า"}},
        {f.shopDesc.empty(), {Section::Description, "กรุณากรอกข้อมูลรายละเอียดร้านค้า"}},
        {!isSet(f.cateId), {Section::Category, "กรุณาเลือกหมวดหมู่"}},
        {f.shopAddress.empty(), {Section::Address, "กรุณากรอกข้อมูลที่อยู่ร้านค้า"}},
        {!isSet(f.shopProvinceId), {Section::Province, "กรุณาเลือกจังหวัด"}},
        {!isSet(f.shopSubprovinceId), {Section::Subprovince, "กรุณาเลือกอำเภอ"}},
        {!isSet(f.shopDistrictId), {Section::District, "กรุณาเลือกตำบล"}},
        {f.shopZipcode.empty(), {Section::Zipcode, "กรุณากรอกข้อมูลรหัสไปรษณีย์"}},
        {!isSet(f.shopDiscount), {Section::Discount, "กรุณาเลือกส่วนลด"}},
        {f.shopOwnerName.empty(), {Section::OwnerName, "กรุณากรอกข้อมูลชื่อเจ้าของร้านค้า"}},
        {f.shopOwnerIdCard.empty(), {Section::OwnerIdCard, "กรุณากรอกข้อมูลบัตรประชาชนเจ้าของร้านค้า"}},
        {characterCount(f.shopOwnerIdCard) != kIdNumberLength, {Section::OwnerIdCard, "กรุณากรอกเลขบัตรประชาชนให้ครบ 13 หลัก"}},
        {f.shopTel.empty(), {Section::Tel, "กรุณากรอกข้อมูลเบอร์ติดต่อ"}},
        {f.shopIdCardPict.empty(), {Section::IdCard, "กรุณาแนบสำเนาประชาชน"}},
    }};
    for (const auto& [failed, check] : checks)
        if (failed) return check;
    return std::nullopt;
}

}  // namespace orvani

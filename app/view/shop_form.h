// The shop record as the editor holds it, and the three shapes it travels in: the `shopdetail`
// record, the form snapshot that goes to the album and comes back unchanged, and the `editshop`
// request. Values are texts, read from text or number alike; an unset choice is the empty text,
// never the placeholder that the screen shows in its place. The position and the status keep the
// JSON value they came with, so a loaded position is sent back exactly as received.
#pragma once

#include "engine/json.h"

#include <optional>
#include <string>

namespace orvani {

// The sections of the editor's form, top to bottom.
enum class Section {
    Picture,
    ShopName,
    Description,
    Category,
    Address,
    Province,
    Subprovince,
    District,
    Zipcode,
    Route,
    Opentime,
    Discount,
    DiscountText,
    OwnerName,
    OwnerIdCard,
    Tel,
    Email,
    Facebook,
    Line,
    Position,
    IdCard,
    Album,
    Buttons,
};

struct ShopForm {
    std::string shopName, shopDesc, cateId, cateName, shopAddress;
    std::string shopProvinceId, provinceName, shopSubprovinceId, subProvinceName, shopDistrictId, districtName;
    std::string shopZipcode, shopRoute, shopOpentime, shopDiscount, shopDiscountText;
    std::string shopOwnerName, shopOwnerIdCard, shopTel, shopEmail, shopFacebook, shopLine;
    std::string shopPict, shopIdCardPict, username;
    // Text or number, as received; the empty text when there is none.
    engine::Json shopLatitude = "", shopLongitude = "";
    // A number as the service sends it (a numeric text is taken too).
    engine::Json shopStatus = nullptr;

    // From a `shopdetail` record; the shop name is not read (the caller gives it).
    static ShopForm fromRecord(const engine::Json& record);
    static ShopForm fromSnapshot(const engine::Json& snapshot);

    // Every key of the form snapshot, with `shopId` the editor's shop identifier.
    engine::Json snapshot(const engine::Json& shopId) const;
    // The `editshop` fields of the form, without `memid` and `token`.
    engine::Json editshopRequest(const engine::Json& shopid, int status) const;

    // Status 4: the shop has been submitted for approval.
    bool submitted() const;
    // Latitude and longitude both 0 (or unreadable): no position yet.
    bool hasPosition() const;
    bool hasPicture() const;
};

// An identifier or the discount is unset when it is empty or 0.
bool isSet(const std::string& value);
// The position as the form's line shows it after loading: "lat , long".
std::string positionText(const ShopForm& form);

// The first check that a submission (or the save of a submitted shop) fails, with its message.
struct FailedCheck {
    Section section;
    const char* message;
};
std::optional<FailedCheck> firstFailedCheck(const ShopForm& form);

}  // namespace orvani
